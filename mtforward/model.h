// mtforward/model.h — the two records the sounding program shares between its
// parts: the layered-earth model and the table of results.
// Arrays are 0-based: slot i, counted from 1 as the layers are, is element i - 1.
#pragma once

#include <array>
#include <cstdint>

namespace mtforward {

constexpr int MAX_LAYERS = 10;

// The model as the dialog read it; zero at start, read-only after the dialog.
struct LayerModel {
  std::int32_t layerCount = 0;
  std::array<float, MAX_LAYERS> resistivity{};  // ohm-metres; layer N is the half-space
  std::array<float, MAX_LAYERS> thickness{};    // metres, layers 1 … N-1
};

constexpr int FREQUENCY_COUNT = 102;
// The record has always had room for 150 results: the table could grow
// without a new record, and the report takes its row count from
// frequencyCount, never from the room. Slots 103 to 150 stay zero.
constexpr int RESULT_SLOTS = 150;

struct SoundingTable {
  std::int32_t frequencyCount = 0;  // 102 once the sweep has run
  std::array<float, FREQUENCY_COUNT> frequency{};
  std::array<float, RESULT_SLOTS> apparentResistivity{};  // ohm-metres
  std::array<float, RESULT_SLOTS> phase{};                // degrees
};

// Both records are defined in model.cpp; the frequency table is in place from start.
extern LayerModel layerModel;
extern SoundingTable soundingTable;

}  // namespace mtforward
