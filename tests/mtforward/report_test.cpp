// tests/mtforward/report_test.cpp — the report's six statements over chosen
// model and table contents, written to a real file by a child process.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mtforward/model.h"
#include "mtforward/report.h"
#include "tests/support/process.h"
#include "textio/console.h"
#include "textio/run.h"
#include "textio/units.h"

namespace mtforward {
namespace {

using testsupport::crlfLines;
using testsupport::RunResult;
using testsupport::TempDir;

// Writes the report for the given records to `path` (named as the program's
// first argument) and returns its lines.
std::vector<std::string> reportLines(const LayerModel& model, std::int32_t frequencyCount,
                                     const std::vector<float>& apparentResistivity,
                                     const std::vector<float>& phase, const std::string& path) {
  RunResult run = testsupport::runInChild("", [&] {
    std::string program = "mtforward";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    textio::startConsole(2, argv);
    layerModel = model;
    soundingTable.frequencyCount = frequencyCount;
    for (std::size_t i = 0; i < apparentResistivity.size(); ++i) soundingTable.apparentResistivity[i] = apparentResistivity[i];
    for (std::size_t i = 0; i < phase.size(); ++i) soundingTable.phase[i] = phase[i];
    writeSoundingReport();
    textio::endRun();
  });
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  return crlfLines(testsupport::readFile(path));
}

const std::string RESISTIVITY_TITLE = "   ....\x94zdiren\x87ler ...";          // "özdirençler"
const std::string THICKNESS_TITLE = "   ....kal\x8Dnl\x8Dklar........";        // "kalınlıklar"
const std::string HEADINGS = "    Frekans     Roah(ohm m.)    Phase(derece)";

// Lines laid out by hand from the layouts' columns: two blanks and 10.2
// fields for the resistivities, five blanks and 10.2 fields for the
// thicknesses, 3 + 16.5, 2 + 10.3, 2 + 10.4 for a sounding row.
TEST(SoundingReport, SixLayersWithOverwideValues) {
  TempDir dir;
  const LayerModel model{6, {1, 2, 3, 4, 5, 12345678}, {10, 20.5f, 300, 4000, 50000}};
  std::vector<std::string> lines =
      reportLines(model, 3, {10.114f, 1234567.0f, 0.5f}, {45.3037f, 90.0f, 0.0f}, dir.file("report.txt"));
  const std::vector<std::string> expected = {
      RESISTIVITY_TITLE,
      "        1.00      2.00      3.00      4.00      5.00",
      "  **********",  // eight digits before the point do not fit 10.2
      THICKNESS_TITLE,
      "          10.00     20.50    300.00   4000.00  50000.00",
      HEADINGS,
      "",
      "             .00010      10.114     45.3037",
      "             .00013  **********     90.0000",  // 1234567.000 is eleven characters
      "             .00015        .500       .0000",
  };
  EXPECT_EQ(lines, expected);
}

TEST(SoundingReport, OneLayerHasAnEmptyThicknessLine) {
  TempDir dir;
  std::vector<std::string> lines = reportLines({1, {100}, {}}, 1, {100}, {44.9819f}, dir.file("r.txt"));
  const std::vector<std::string> expected = {
      RESISTIVITY_TITLE,
      "      100.00",
      THICKNESS_TITLE,
      "",
      HEADINGS,
      "",
      "             .00010     100.000     44.9819",
  };
  EXPECT_EQ(lines, expected);
}

// The dialog never lets such counts through; the echo must still stay within
// the ten slots of each array.
TEST(SoundingReport, LayerCountsOutsideTheModelStayWithinItsSlots) {
  TempDir dir;
  const LayerModel full{12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}};
  std::vector<std::string> lines = reportLines(full, 0, {}, {}, dir.file("twelve.txt"));
  const std::vector<std::string> expected = {
      RESISTIVITY_TITLE,
      "        1.00      2.00      3.00      4.00      5.00",
      "        6.00      7.00      8.00      9.00     10.00",
      THICKNESS_TITLE,
      "          11.00     12.00     13.00     14.00     15.00",
      "          16.00     17.00     18.00     19.00     20.00",
      HEADINGS,
      "",
      "",  // no triples: the sounding statement still writes its one record
  };
  EXPECT_EQ(lines, expected);

  lines = reportLines({0, {1}, {2}}, 0, {}, {}, dir.file("none.txt"));
  const std::vector<std::string> empty = {RESISTIVITY_TITLE, "", THICKNESS_TITLE, "", HEADINGS, "", ""};
  EXPECT_EQ(lines, empty);
}

TEST(SoundingReport, LineCountFollowsLayersAndFrequencyCount) {
  const struct {
    std::int32_t layers;
    std::int32_t frequencyCount;
    std::size_t lines;
  } CASES[] = {{1, 102, 108}, {5, 102, 108}, {6, 102, 109}, {7, 102, 110}, {10, 102, 110}, {2, 40, 46}};
  TempDir dir;
  for (const auto& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.layers << " layers, " << c.frequencyCount << " frequencies");
    LayerModel model{c.layers, {}, {}};
    model.resistivity.fill(10);
    model.thickness.fill(100);
    std::vector<std::string> lines = reportLines(model, c.frequencyCount, {}, {}, dir.file("count.txt"));
    EXPECT_EQ(lines.size(), c.lines);
  }
}

}  // namespace
}  // namespace mtforward
