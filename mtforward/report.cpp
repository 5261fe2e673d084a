// mtforward/report.cpp — the report layouts and the six statements that write the report.
#include "mtforward/report.h"

#include <algorithm>
#include <array>
#include <span>

#include "mtforward/model.h"
#include "textio/format.h"

namespace mtforward {

namespace {

using textio::FormatItem;
using textio::FormatSpec;
using textio::fixed;
using textio::literal;
using textio::newRecord;
using textio::skip;

constexpr int REPORT_UNIT = 2;

constexpr FormatItem resistivityTitleItems[] = {
    skip(3), literal("....\x94zdiren\x87ler ..."),  // "....özdirençler ...", 19 bytes
};
constexpr FormatItem resistivityRowItems[] = {skip(2), fixed(10, 2, 5)};
constexpr FormatItem thicknessTitleItems[] = {
    skip(3), literal("....kal\x8Dnl\x8Dklar........"),  // "....kalınlıklar........", 23 bytes
};
constexpr FormatItem thicknessRowItems[] = {skip(5), fixed(10, 2, 5)};
// The NewRecord leaves one empty line between the headings and the rows.
constexpr FormatItem columnHeadingsItems[] = {
    skip(4), literal("Frekans"), skip(5), literal("Roah(ohm m.)"), skip(4), literal("Phase(derece)"), newRecord(),
};
constexpr FormatItem soundingRowItems[] = {skip(3), fixed(16, 5), skip(2), fixed(10, 3), skip(2), fixed(10, 4)};

constexpr FormatSpec resistivityTitle{resistivityTitleItems};
constexpr FormatSpec resistivityRow{resistivityRowItems, 0};
constexpr FormatSpec thicknessTitle{thicknessTitleItems};
constexpr FormatSpec thicknessRow{thicknessRowItems, 0};
constexpr FormatSpec columnHeadings{columnHeadingsItems};
constexpr FormatSpec soundingRow{soundingRowItems, 0};

static_assert(textio::wellFormed(resistivityTitle));
static_assert(textio::wellFormed(resistivityRow));
static_assert(textio::wellFormed(thicknessTitle));
static_assert(textio::wellFormed(thicknessRow));
static_assert(textio::wellFormed(columnHeadings));
static_assert(textio::wellFormed(soundingRow));
static_assert(resistivityTitleItems[1].text.size() == 19);
static_assert(thicknessTitleItems[1].text.size() == 23);

constexpr std::size_t VALUES_PER_ROW = 3;

}  // namespace

void writeSoundingReport() {
  // frequency, apparent resistivity and phase of every frequency, in one list
  static std::array<float, VALUES_PER_ROW * RESULT_SLOTS> rows;

  // The echo takes its counts from the layer count as the dialog read it, but
  // never reaches past the model's slots.
  const std::int32_t N = layerModel.layerCount;
  const std::size_t R = N >= 1 ? static_cast<std::size_t>(std::min(N, MAX_LAYERS)) : 0;
  const std::size_t T = N >= 2 ? static_cast<std::size_t>(std::min(N - 1, MAX_LAYERS)) : 0;

  textio::formattedWrite(REPORT_UNIT, resistivityTitle, {});
  textio::formattedWrite(REPORT_UNIT, resistivityRow, std::span<const float>(layerModel.resistivity).first(R));
  textio::formattedWrite(REPORT_UNIT, thicknessTitle, {});
  textio::formattedWrite(REPORT_UNIT, thicknessRow, std::span<const float>(layerModel.thickness).first(T));
  textio::formattedWrite(REPORT_UNIT, columnHeadings, {});

  // as many rows as the sweep left, within the frequency table
  const std::int32_t count = std::clamp(soundingTable.frequencyCount, 0, FREQUENCY_COUNT);
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    rows[VALUES_PER_ROW * i] = soundingTable.frequency[i];
    rows[VALUES_PER_ROW * i + 1] = soundingTable.apparentResistivity[i];
    rows[VALUES_PER_ROW * i + 2] = soundingTable.phase[i];
  }
  textio::formattedWrite(REPORT_UNIT, soundingRow,
                         std::span<const float>(rows).first(VALUES_PER_ROW * static_cast<std::size_t>(count)));
}

}  // namespace mtforward
