// tests/mtforward/sweep_test.cpp — the built-in frequency table, and the calls
// the sweep makes one frequency at a time, seen through a recording
// computeResponse that this test links in place of the recursion. (The sweep
// goes that way for a model whose run would end in a fault; the way of all
// frequencies at once has its own test.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "mtforward/model.h"
#include "mtforward/response.h"
#include "mtforward/sweep.h"

namespace mtforward {

namespace {

struct Call {
  const std::int32_t* layerCount;
  const float* frequencySlot;
  float frequency;
  const std::array<float, MAX_LAYERS>* resistivity;
  const std::array<float, MAX_LAYERS>* thickness;
  const float* apparentResistivity;
  const float* phase;
};

std::vector<Call> calls;

}  // namespace

// Marks each output pair with the number of its call, so that the table shows
// which call wrote which slot.
void computeResponse(const std::int32_t& layerCount, const float& frequency,
                     const std::array<float, MAX_LAYERS>& resistivity,
                     const std::array<float, MAX_LAYERS>& thickness, float& apparentResistivity,
                     float& phase) {
  calls.push_back({&layerCount, &frequency, frequency, &resistivity, &thickness, &apparentResistivity, &phase});
  apparentResistivity = static_cast<float>(calls.size());
  phase = -static_cast<float>(calls.size());
}

namespace {

std::size_t slot(int designSlot) { return static_cast<std::size_t>(designSlot - 1); }

TEST(FrequencyTable, HasTheSoundingDecadesInAscendingOrder) {
  const auto& frequency = soundingTable.frequency;
  for (std::size_t i = 1; i < frequency.size(); ++i)
    EXPECT_LT(frequency[i - 1], frequency[i]) << "slot " << i + 1;

  // How many values each decade from 1e-4 to 1e5 Hz holds.
  constexpr float DECADE_START[] = {1e-4f, 1e-3f, 1e-2f, 1e-1f, 1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f};
  constexpr int DECADE_COUNT[] = {12, 12, 12, 12, 12, 11, 10, 11, 9, 1};
  for (std::size_t decade = 0; decade < std::size(DECADE_COUNT); ++decade) {
    int count = 0;
    for (float f : frequency)
      if (f >= DECADE_START[decade] && f < DECADE_START[decade + 1]) ++count;
    EXPECT_EQ(count, DECADE_COUNT[decade]) << "decade starting at " << DECADE_START[decade];
  }
}

TEST(FrequencyTable, HoldsTheNearestSinglesAndTheIrregularDecades) {
  const struct {
    int slot;
    float value;
    const char* what;
  } SPOTS[] = {
      {1, 9.9999997e-05f, "0.0001 as its nearest single"},
      {2, 1.25e-4f, "the second frequency, shown as .00013"},
      {12, 9e-4f, "the first decade goes on to 9e-4"},
      {16, 1.75e-3f, "the next decades have 1.75"},
      {24, 8e-3f, "and stop at 8"},
      {37, 0.1f, "0.1 as its nearest single"},
      {60, 8.0f, "no 9 Hz"},
      {61, 10.0f, "10 Hz follows 8 Hz"},
      {64, 20.0f, "no 17.5 Hz"},
      {75, 200.0f, "no 175 Hz"},
      {81, 700.0f, "no 800 Hz"},
      {85, 2000.0f, "no 1750 Hz"},
      {93, 10000.0f, "the 1e4 decade"},
      {94, 15000.0f, "has no 12500"},
      {96, 30000.0f, "and no 25000"},
      {102, 100000.0f, "the table ends with 100 kHz"},
  };
  for (const auto& spot : SPOTS)
    EXPECT_EQ(soundingTable.frequency[slot(spot.slot)], spot.value) << "slot " << spot.slot << ": " << spot.what;
  EXPECT_EQ(soundingTable.frequency[slot(1)], static_cast<float>(0.0001));
  EXPECT_EQ(soundingTable.frequency[slot(37)], static_cast<float>(0.1));
}

// A zero resistivity divides by zero: all frequencies at once cannot end as
// one frequency at a time would, so the sweep goes one at a time.
TEST(SweepFrequencies, OneAtATimeCallsOncePerFrequencyInAscendingOrder) {
  layerModel = {3, {10, 0, 1}, {200, 3000}};
  const LayerModel before = layerModel;
  const auto tableBefore = soundingTable.frequency;
  EXPECT_EQ(soundingTable.frequencyCount, 0);

  calls.clear();
  sweepFrequencies();

  EXPECT_EQ(soundingTable.frequencyCount, 102);
  ASSERT_EQ(calls.size(), 102u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "call " << i + 1);
    const Call& call = calls[i];
    EXPECT_EQ(call.frequency, soundingTable.frequency[i]);
    EXPECT_NE(call.frequencySlot, &soundingTable.frequency[i]) << "the table slot itself was handed out";
    EXPECT_EQ(call.layerCount, &layerModel.layerCount);
    EXPECT_EQ(call.resistivity, &layerModel.resistivity);
    EXPECT_EQ(call.thickness, &layerModel.thickness);
    EXPECT_EQ(call.apparentResistivity, &soundingTable.apparentResistivity[i]);
    EXPECT_EQ(call.phase, &soundingTable.phase[i]);
  }
  // slot i holds what call i wrote; the slots past the table stay zero
  for (std::size_t i = 0; i < soundingTable.apparentResistivity.size(); ++i) {
    const float expected = i < 102 ? static_cast<float>(i + 1) : 0.0f;
    EXPECT_EQ(soundingTable.apparentResistivity[i], expected) << "slot " << i + 1;
    EXPECT_EQ(soundingTable.phase[i], -expected) << "slot " << i + 1;
  }
  EXPECT_EQ(soundingTable.frequency, tableBefore);
  EXPECT_EQ(layerModel.layerCount, before.layerCount);
  EXPECT_EQ(layerModel.resistivity, before.resistivity);
  EXPECT_EQ(layerModel.thickness, before.thickness);
}

TEST(SweepFrequencies, OneAtATimeMakesAllCallsWhateverTheLayerCount) {
  for (std::int32_t layers : {1, 10}) {
    layerModel = {layers, {}, {}};
    calls.clear();
    sweepFrequencies();
    EXPECT_EQ(calls.size(), 102u) << layers << " layers";
  }
}

TEST(SweepFrequencies, AllAtOnceCallsNothingAndFillsTheTable) {
  layerModel = {3, {10, 1000, 1}, {200, 3000}};
  soundingTable.apparentResistivity = {};
  soundingTable.phase = {};
  calls.clear();
  sweepFrequencies();
  EXPECT_EQ(calls.size(), 0u);
  EXPECT_EQ(soundingTable.frequencyCount, 102);
  for (std::size_t i = 0; i < soundingTable.apparentResistivity.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "slot " << i + 1);
    // a layered earth of positive resistivities has a positive apparent
    // resistivity and a phase between 0 and 90 degrees at every frequency
    if (i < 102) {
      EXPECT_GT(soundingTable.apparentResistivity[i], 0.0f);
      EXPECT_GT(soundingTable.phase[i], 0.0f);
      EXPECT_LT(soundingTable.phase[i], 90.0f);
    } else {
      EXPECT_EQ(soundingTable.apparentResistivity[i], 0.0f);
      EXPECT_EQ(soundingTable.phase[i], 0.0f);
    }
  }
}

}  // namespace
}  // namespace mtforward
