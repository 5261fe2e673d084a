// tests/mtforward/sweep_kernel_test.cpp — all frequencies at once against
// computeResponse one frequency at a time: the same bits wherever the run goes
// on, and through the sweep the same end wherever it does not.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mtforward/model.h"
#include "mtforward/response.h"
#include "mtforward/sweep.h"
#include "mtforward/sweep_kernel.h"
#include "tests/support/process.h"
#include "textio/numeric.h"
#include "textio/platform.h"

namespace mtforward {
namespace {

// Index i in both arrays belongs to soundingTable.frequency[i]. The arrays have FREQUENCY_COUNT
// entries, while the table's own result arrays run to RESULT_SLOTS.
struct Results {
  std::array<float, FREQUENCY_COUNT> apparentResistivity{};
  std::array<float, FREQUENCY_COUNT> phase{};
};

// True means both arrays have been filled; false means the kernel declined the model, and the
// callers here then leave results unread.
bool allAtOnce(const LayerModel& model, Results& results) {
  return computeResponses(model, soundingTable.frequency, results.apparentResistivity, results.phase);
}

// Every frequency's two results, bit for bit, from the two ways.
void expectSameBits(const LayerModel& model, const Results& results) {
  for (std::size_t i = 0; i < FREQUENCY_COUNT; ++i) {
    float apparentResistivity = 0;
    float phase = 0;
    computeResponse(model.layerCount, soundingTable.frequency[i], model.resistivity, model.thickness,
                    apparentResistivity, phase);
    // Comparing the bit patterns tells -0 from +0 and lets equal NaNs match, which == on floats
    // would not do. A failed ASSERT leaves this helper alone, not the test that called it, so a
    // caller with a long loop has to ask HasFatalFailure.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(results.apparentResistivity[i]),
              std::bit_cast<std::uint32_t>(apparentResistivity))
        << soundingTable.frequency[i] << " Hz";
    ASSERT_EQ(std::bit_cast<std::uint32_t>(results.phase[i]), std::bit_cast<std::uint32_t>(phase))
        << soundingTable.frequency[i] << " Hz";
  }
}

class AllAtOnce : public testing::Test {
 protected:
  // The program's own arithmetic set-up: 64-bit significands, traps armed.
  static void SetUpTestSuite() { textio::startFloatingPoint(); }
};

struct NamedModel {
  const char* what;
  LayerModel model;
};

// Models whose runs end normally, each reaching a corner of the arithmetic.
const NamedModel ORDINARY_MODELS[] = {
    {"a half-space", {1, {100}, {}}},
    {"two layers 100/10 ohm-m, 1000 m", {2, {100, 10}, {1000}}},
    {"a zero-thickness layer: E = 1, T1 = 0", {3, {100, 50, 10}, {1000, 0}}},
    {"a thick conductive top layer: E vanishes at high frequency", {2, {1, 100}, {20000}}},
    {"e^x of layer 1 passes 2^-150 within the table", {2, {10, 100}, {1500}}},
    {"the ten-layer model of the benchmark",
     {10, {10, 300, 50, 1000, 5, 200, 2000, 30, 100, 1}, {20, 150, 400, 1000, 80, 600, 2500, 3000, 5000}}},
    {"angles past 2^27: partial loss, and E a zero", {2, {10, 100}, {1e9f}}},
    {"a subnormal t from a huge resistivity", {2, {1e35f, 10}, {100}}},
    {"a negative resistivity turns k's imaginary part", {2, {-50, 10}, {300}}},
    {"a thickness of minus zero", {3, {-50, 10, 20}, {-0.0f, 30}}},
    {"a small negative thickness: E above 1", {2, {100, 10}, {-100}}},
};

TEST_F(AllAtOnce, SameBitsAsOneAtATime) {
  for (const NamedModel& named : ORDINARY_MODELS) {
    SCOPED_TRACE(named.what);
    Results results;
    ASSERT_TRUE(allAtOnce(named.model, results));
    expectSameBits(named.model, results);
  }
}

// Models spread over the ranges soundings use, and beyond them on both sides.
LayerModel generatedModel(std::mt19937& random) {
  std::uniform_int_distribution<int> layers(1, MAX_LAYERS);
  std::uniform_real_distribution<double> unit(0, 1);
  LayerModel model;
  model.layerCount = layers(random);
  for (int j = 0; j < model.layerCount; ++j) {
    // The exponent runs from -2 to 5, so resistivities spread evenly over the decades from 0.01 to
    // 100000 ohm-m: a draw of 0.5 gives 10^1.5, about 31.6.
    model.resistivity[static_cast<std::size_t>(j)] = static_cast<float>(std::pow(10.0, -2 + 7 * unit(random)));
    // Thickness runs from 0.1 to 100000 m in the same way. The bottom layer is a half-space
    // without thickness; it gets 0 and takes no draw, so changing this condition shifts the later
    // models of the sequence.
    model.thickness[static_cast<std::size_t>(j)] =
        j + 1 < model.layerCount ? static_cast<float>(std::pow(10.0, -1 + 6 * unit(random))) : 0.0f;
  }
  return model;
}

TEST_F(AllAtOnce, SameBitsAsOneAtATimeOverGeneratedModels) {
  // The fixed seed makes the models repeat from run to run with the same standard library, so the
  // number in the trace is enough to find a failing model again.
  std::mt19937 random(20261222);
  int declined = 0;
  for (int n = 0; n < 3000; ++n) {
    const LayerModel model = generatedModel(random);
    SCOPED_TRACE(testing::Message() << "generated model " << n);
    Results results;
    if (!allAtOnce(model, results)) {
      ++declined;  // one at a time this run ends in a fault: not compared here
      continue;
    }
    expectSameBits(model, results);
    // Without this stop a kernel that differs would report a failure for model after model, as the
    // ASSERT inside expectSameBits ends only that call.
    if (HasFatalFailure()) return;
  }
  // Up to 29 of the 3000 models may be declined. Without the bound, a kernel that declined
  // everything would pass, having compared nothing.
  EXPECT_LT(declined, 30) << "all at once must go through ordinary soundings";
}

// exitCode and report state how the run ends at one frequency at a time; the sweep is then held to
// what that run really did.
struct FaultingModel {
  const char* what;
  LayerModel model;
  int exitCode;
  std::string_view report;
};

// Written out byte for byte, so a changed text in the library's error list fails here, while
// testsupport's report helpers, which read that list, would change along with it.
constexpr std::string_view DIVIDE_BY_ZERO = "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by 0\r\n";
constexpr std::string_view STORE_OVERFLOW = "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
constexpr std::string_view CEXP_OVERFLOW = "\r\nrun-time error M6203: MATH\r\n- cexp: OVERFLOW error\r\n";
constexpr std::string_view TOTAL_LOSS = "\r\nrun-time error M6205: MATH\r\n- cexp: TLOSS error\r\n";

// All at once, the lower layers' faults at the highest frequencies come first;
// one at a time, the first frequency's come first. The run must end as one at
// a time has it.
const FaultingModel FAULTING_MODELS[] = {
    {"a zero resistivity", {2, {0, 100}, {1000}}, 131, DIVIDE_BY_ZERO},
    {"e^x beyond the single range at high frequency", {2, {100, 100}, {-3e4f}}, 132, STORE_OVERFLOW},
    {"e^12000 beyond the exponential's range at the first frequency", {2, {100, 100}, {-3e9f}}, 1, CEXP_OVERFLOW},
    {"angles past 2^31 at high frequency only", {2, {100, 100}, {4e10f}}, 1, TOTAL_LOSS},
    {"layer 2 overflows at high frequency, layer 1's zero divides at the first", {3, {0, 100, 100}, {1000, -3e4f}},
     131, DIVIDE_BY_ZERO},
    {"layer 2's angles pass 2^31 at high frequency, layer 1's e^400 does not fit a single at the first",
     {3, {100, 100, 100}, {-1e8f, 4e10f}}, 132, STORE_OVERFLOW},
    {"a resistivity of minus zero", {1, {-0.0f}, {}}, 131, DIVIDE_BY_ZERO},
};

TEST(AllAtOnceFaults, SweepEndsAsOneAtATime) {
  for (const FaultingModel& faulting : FAULTING_MODELS) {
    SCOPED_TRACE(faulting.what);
    // A fault ends the process, so each way runs in a child of its own. Going through the table in
    // order, this child ends at the first frequency that faults.
    const testsupport::RunResult oneAtATime = testsupport::runInChild("", [&] {
      textio::startFloatingPoint();
      float apparentResistivity;
      float phase;
      for (float frequency : soundingTable.frequency)
        computeResponse(faulting.model.layerCount, frequency, faulting.model.resistivity, faulting.model.thickness,
                        apparentResistivity, phase);
      testsupport::childPrint("returned");
    });
    const testsupport::RunResult swept = testsupport::runInChild("", [&] {
      textio::startFloatingPoint();
      // The assignment happens in the forked child, so the parent's layerModel stays as it was for
      // the tests that follow.
      layerModel = faulting.model;
      sweepFrequencies();
      testsupport::childPrint("returned");
    });
    EXPECT_TRUE(oneAtATime.exited);
    EXPECT_EQ(oneAtATime.code, faulting.exitCode);
    EXPECT_EQ(oneAtATime.err, faulting.report);
    EXPECT_TRUE(swept.exited);
    EXPECT_EQ(swept.code, oneAtATime.code);
    EXPECT_EQ(swept.err, oneAtATime.err);
    EXPECT_EQ(swept.out, "");
  }
}

// A flag left raised under the run's word would end the run at the next operation.
void arithmeticGoesOn() {
  // volatile keeps the compiler from working out 1/3 beforehand; the division has to run on the
  // floating-point unit to meet a flag left raised.
  volatile float one = 1;
  textio::roundToSingle(static_cast<textio::Extended>(one) / 3);
}

TEST(AllAtOnceFaults, DeclinesWithoutEndingTheRunAndLeavesTheRunsWord) {
  for (const FaultingModel& faulting : FAULTING_MODELS) {
    SCOPED_TRACE(faulting.what);
    const testsupport::RunResult run = testsupport::runInChild("", [&] {
      textio::startFloatingPoint();
      Results results;
      const bool done = allAtOnce(faulting.model, results);
      char word[8];
      std::snprintf(word, sizeof word, "%04X", textio::platform::controlWord());
      testsupport::childPrint(std::string(done ? "done " : "declined ") + word);
      arithmeticGoesOn();
    });
    EXPECT_TRUE(run.exited);
    // Exit code 0 and an empty error stream cover what the printed line cannot: arithmeticGoesOn
    // runs after the print, and a fault there would change both.
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "declined 1332");
  }
}

TEST_F(AllAtOnce, SweepFillsTheTableWithOneAtATimesValues) {
  // Index 5 is the ten-layer benchmark model; an entry inserted above it in ORDINARY_MODELS would
  // change the model swept here.
  layerModel = ORDINARY_MODELS[5].model;
  // Cleared first, so values from an earlier sweep in this process cannot pass for new ones and
  // the slots past the last frequency must still be zero afterwards.
  soundingTable.apparentResistivity = {};
  soundingTable.phase = {};
  sweepFrequencies();
  Results results;
  std::copy_n(soundingTable.apparentResistivity.begin(), FREQUENCY_COUNT, results.apparentResistivity.begin());
  std::copy_n(soundingTable.phase.begin(), FREQUENCY_COUNT, results.phase.begin());
  expectSameBits(layerModel, results);
  for (std::size_t i = FREQUENCY_COUNT; i < RESULT_SLOTS; ++i) {
    EXPECT_EQ(soundingTable.apparentResistivity[i], 0.0f) << "slot " << i + 1;
    EXPECT_EQ(soundingTable.phase[i], 0.0f) << "slot " << i + 1;
  }
}

}  // namespace
}  // namespace mtforward
