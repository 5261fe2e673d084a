// tests/mtforward/response_test.cpp — the impedance recursion against worked
// soundings, closed forms and equivalent models, and its fault ends.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "mtforward/model.h"
#include "mtforward/response.h"
#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "textio/format.h"
#include "textio/numeric.h"

namespace mtforward {
namespace {

using Layers = std::array<float, MAX_LAYERS>;

struct Model {
  std::int32_t layerCount;
  Layers resistivity;
  Layers thickness;
};

struct Response {
  float apparentResistivity = 0;
  float phase = 0;
};

Response respond(const Model& model, float frequency) {
  Response result;
  computeResponse(model.layerCount, frequency, model.resistivity, model.thickness,
                  result.apparentResistivity, result.phase);
  return result;
}

// The report's precision: three decimals for the resistivity, four for the phase.
std::string shownResistivity(float value) { return textio::formatFixed(value, 10, 3); }
std::string shownPhase(float value) { return textio::formatFixed(value, 10, 4); }

bool isBuiltIn(float frequency) {
  const auto& table = soundingTable.frequency;
  return std::find(table.begin(), table.end(), frequency) != table.end();
}

class ComputeResponse : public testing::Test {
 protected:
  // The program's own arithmetic set-up: 64-bit significands, traps armed.
  static void SetUpTestSuite() { textio::startFloatingPoint(); }
};

struct WorkedRow {
  float frequency;
  std::string_view apparentResistivity;  // as the report prints it, field 10.3
  std::string_view phase;                // field 10.4
};

struct WorkedSounding {
  const char* name;
  Model model;
  std::vector<WorkedRow> rows;
};

// The worked two-layer table: 100 over 10 ohm-m, 1000 m.
const std::vector<WorkedRow> TWO_LAYER_ROWS = {
    {0.0001f, "    10.114", "   45.3037"},
    {0.01f, "    11.195", "   48.0065"},
    {1.0f, "    27.081", "   62.0838"},
    {3.0f, "    45.213", "   64.5620"},
    {10.0f, "    83.614", "   61.0108"},
    {40.0f, "   114.580", "   47.8110"},
    {100.0f, "   102.656", "   44.1547"},
    {1000.0f, "    99.999", "   44.9819"},
    {100000.0f, "   100.000", "   44.9819"}};

// The published worked soundings of the layered-earth recursion.
const WorkedSounding WORKED_SOUNDINGS[] = {
    {"two layers 100/10 ohm-m, 1000 m",
     {2, {100, 10}, {1000}},
     TWO_LAYER_ROWS},
    {"three layers 10/1000/1 ohm-m, 200 and 3000 m",
     {3, {10, 1000, 1}, {200, 3000}},
     {{0.0001f, "     1.134", "   48.3740"},
      {0.1f, "    12.702", "   75.1268"},
      {1.5f, "    77.739", "   49.7555"},
      {10.0f, "    30.377", "   17.2622"},
      {80.0f, "     8.031", "   37.1911"},
      {100000.0f, "    10.000", "   44.9819"}}},
    // the zero-thickness middle layer has E = 1, T1 = 0, T2 = 2: it passes the
    // impedance below it through unchanged
    {"zero-thickness layer inside the two-layer model",
     {3, {100, 50, 10}, {1000, 0}},
     TWO_LAYER_ROWS},
    // e^(-2hk) underflows to zero at 100 kHz without a message: the top layer
    // then acts as a half-space
    {"thick conductive top layer 1/100 ohm-m, 20000 m",
     {2, {1, 100}, {20000}},
     {{100000.0f, "     1.000", "   44.9819"}}},
};

TEST_F(ComputeResponse, WorkedSoundings) {
  for (const WorkedSounding& sounding : WORKED_SOUNDINGS) {
    SCOPED_TRACE(sounding.name);
    for (const WorkedRow& row : sounding.rows) {
      SCOPED_TRACE(testing::Message() << row.frequency << " Hz");
      ASSERT_TRUE(isBuiltIn(row.frequency));
      Response response = respond(sounding.model, row.frequency);
      EXPECT_EQ(shownResistivity(response.apparentResistivity), row.apparentResistivity);
      EXPECT_EQ(shownPhase(response.phase), row.phase);
    }
  }
}

// A half-space gives equal real and imaginary impedance parts: 45° measured
// with 22/7 for π is 44.98189°, and |Z|² / ωμ0 gives back the resistivity.
// The same holds for any stack of layers that share one resistivity.
TEST_F(ComputeResponse, UniformEarthGivesHalfSpaceValuesAtEveryFrequency) {
  const Model UNIFORM_MODELS[] = {
      {1, {100}, {}},
      {3, {100, 100, 100}, {50, 2500}},
      {10, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, {1, 5, 20, 100, 250, 1000, 3000, 0, 20000}},
  };
  for (const Model& model : UNIFORM_MODELS) {
    SCOPED_TRACE(testing::Message() << model.layerCount << " layers of 100 ohm-m");
    for (float frequency : soundingTable.frequency) {
      SCOPED_TRACE(testing::Message() << frequency << " Hz");
      Response response = respond(model, frequency);
      EXPECT_EQ(shownResistivity(response.apparentResistivity), "   100.000");
      EXPECT_EQ(shownPhase(response.phase), "   44.9819");
    }
  }
}

TEST_F(ComputeResponse, HalfSpaceGivesBackItsResistivityWithinRounding) {
  const Model halfSpace{1, {100}, {}};
  // The five roundings t, Z, A, A² and ρa leave the stored value within three
  // units in the last place of 100 (2^-17 each); at 2.5, 10 and 40 Hz, worked
  // by hand in exact arithmetic with rounding at the stores only, they add up
  // to 100.000023, the full three units above.
  const float lowest = std::bit_cast<float>(std::bit_cast<std::uint32_t>(100.0f) - 3);
  const float highest = std::bit_cast<float>(std::bit_cast<std::uint32_t>(100.0f) + 3);
  for (float frequency : soundingTable.frequency) {
    SCOPED_TRACE(testing::Message() << frequency << " Hz");
    Response response = respond(halfSpace, frequency);
    EXPECT_GE(response.apparentResistivity, lowest);
    EXPECT_LE(response.apparentResistivity, highest);
  }
  // Stored values worked out the same way, one per rounding outcome.
  const struct {
    float frequency;
    float apparentResistivity;
  } STORED[] = {{1.0f, 99.9999924f}, {3.0f, 100.000008f}, {1000.0f, 100.0f}, {10.0f, 100.000023f}};
  for (const auto& row : STORED) {
    SCOPED_TRACE(testing::Message() << row.frequency << " Hz");
    EXPECT_EQ(respond(halfSpace, row.frequency).apparentResistivity, row.apparentResistivity);
  }
}

TEST_F(ComputeResponse, HalfSpacePhaseDoesNotDependOnItsResistivity) {
  const struct {
    float resistivity;
    std::string_view shown;
  } HALF_SPACES[] = {{1, "     1.000"}, {37.5f, "    37.500"}, {1000, "  1000.000"}};
  for (const auto& halfSpace : HALF_SPACES) {
    SCOPED_TRACE(halfSpace.shown);
    for (float frequency : {0.0001f, 1.0f, 100000.0f}) {
      Response response = respond({1, {halfSpace.resistivity}, {}}, frequency);
      EXPECT_EQ(shownResistivity(response.apparentResistivity), halfSpace.shown);
      EXPECT_EQ(shownPhase(response.phase), "   44.9819");
    }
  }
}

// A layer of zero thickness passes the impedance below it through unchanged,
// at every frequency, not only at the worked ones.
TEST_F(ComputeResponse, ZeroThicknessLayerChangesNothing) {
  const Model twoLayers{2, {100, 10}, {1000}};
  const Model withEmptyLayer{3, {100, 50, 10}, {1000, 0}};
  for (float frequency : soundingTable.frequency) {
    SCOPED_TRACE(testing::Message() << frequency << " Hz");
    Response plain = respond(twoLayers, frequency);
    Response padded = respond(withEmptyLayer, frequency);
    EXPECT_EQ(shownResistivity(padded.apparentResistivity), shownResistivity(plain.apparentResistivity));
    EXPECT_EQ(shownPhase(padded.phase), shownPhase(plain.phase));
  }
}

TEST_F(ComputeResponse, ResultsDependOnTheArgumentsAlone) {
  const Model threeLayers{3, {10, 1000, 1}, {200, 3000}};
  Response first = respond(threeLayers, 1.5f);
  respond({10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}, 8000.0f);
  Response again = respond(threeLayers, 1.5f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(again.apparentResistivity),
            std::bit_cast<std::uint32_t>(first.apparentResistivity));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(again.phase), std::bit_cast<std::uint32_t>(first.phase));
}

struct FaultCase {
  const char* why;
  Model model;
  float frequency;
  int exitCode;
  std::string report;
};

const std::string DIVIDE_BY_ZERO = testsupport::faultReport(textio::Error::divideByZero);
const std::string STORE_OVERFLOW = testsupport::faultReport(textio::Error::arithmeticOverflow);

// Every fault ends the run inside the call, before either output is written.
// At 1 Hz a 100 ohm-m layer has k = 1.9877e-4 (1 + i) per metre, so -2P has
// both parts equal to 3.9754e-4 times minus the thickness.
const FaultCase FAULT_CASES[] = {
    {"zero resistivity of the half-space", {1, {0}, {}}, 0.0001f, 131, DIVIDE_BY_ZERO},
    {"zero resistivity of the top layer", {2, {0, 100}, {1000}}, 0.0001f, 131, DIVIDE_BY_ZERO},
    {"the half-space is worked before the layer above it, which would overflow",
     {2, {100, 0}, {-1e6f}}, 1.0f, 131, DIVIDE_BY_ZERO},
    {"layer 2 is worked before layer 1: its overflow comes before layer 1's zero",
     {3, {0, 100, 100}, {1000, -1e6f}}, 1.0f, 132, STORE_OVERFLOW},
    {"negative thickness: e^397 does not fit a single", {2, {100, 100}, {-1e6f}}, 1.0f, 132, STORE_OVERFLOW},
    {"negative thickness: e^39754 is beyond the exponential itself", {2, {100, 100}, {-1e8f}}, 1.0f, 1,
     testsupport::mathReport(textio::Error::overflowError, "cexp")},
    {"absurd thickness: the imaginary part, 3.98e9, is above 2^31", {2, {100, 100}, {1e15f}}, 0.0001f, 1,
     testsupport::mathReport(textio::Error::totalLossError, "cexp")},
};

TEST(ComputeResponseFaults, EndTheRunWithTheArithmeticReport) {
  for (const FaultCase& fault : FAULT_CASES) {
    SCOPED_TRACE(fault.why);
    testsupport::RunResult run = testsupport::runInChild("", [&] {
      textio::startFloatingPoint();
      respond(fault.model, fault.frequency);
      testsupport::childPrint("returned");
    });
    testsupport::expectRun(run, fault.exitCode, "", fault.report);
  }
}

}  // namespace
}  // namespace mtforward
