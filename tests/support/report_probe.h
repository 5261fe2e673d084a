// tests/support/report_probe.h — the statements of a small report program,
// shared by the probe executable and the tests that run them in a child.
#pragma once

#include <string>
#include <vector>

#include "textio/console.h"
#include "textio/format.h"
#include "textio/run.h"

namespace testsupport {

// The prompt shown before the report, as a program shows its last prompt.
inline constexpr std::string_view PROBE_PROMPT = "report?";

// Writes the probe report on unit 2: the records " alpha",
// "Xbeta  1.50 -2.25", then `rows` records " row" + the row number in a
// field of 8.1, then "0gamma". After it, `units` - 1 further units, numbered
// from 11 on (5 and 6 are the console), get one record each: " unit" and the
// unit number in a field of 4.0.
inline constexpr int FIRST_EXTRA_UNIT = 11;

inline void writeProbeReport(int rows = 0, int units = 1) {
  using namespace textio;
  static constexpr FormatItem HEAD_ITEMS[] = {literal(" alpha"), newRecord(), literal("Xbeta"),
                                              fixed(6, 2, 2)};
  static constexpr FormatSpec HEAD{HEAD_ITEMS, 0};
  static constexpr FormatItem ROW_ITEMS[] = {literal(" row"), fixed(8, 1)};
  static constexpr FormatSpec ROW{ROW_ITEMS, 0};
  static constexpr FormatItem TAIL_ITEMS[] = {literal("0gamma")};
  static constexpr FormatSpec TAIL{TAIL_ITEMS, FormatSpec::NO_REVERSION};
  static constexpr FormatItem UNIT_ITEMS[] = {literal(" unit"), fixed(4, 0)};
  static constexpr FormatSpec UNIT{UNIT_ITEMS, 0};
  static_assert(wellFormed(HEAD) && wellFormed(ROW) && wellFormed(TAIL) && wellFormed(UNIT));

  const float head[] = {1.5f, -2.25f};
  formattedWrite(2, HEAD, head);
  std::vector<float> numbers;
  for (int i = 1; i <= rows; ++i) numbers.push_back(static_cast<float>(i));
  if (rows > 0) formattedWrite(2, ROW, numbers);
  formattedWrite(2, TAIL, {});
  for (int unit = FIRST_EXTRA_UNIT; unit < FIRST_EXTRA_UNIT + units - 1; ++unit) {
    const float number[] = {static_cast<float>(unit)};
    formattedWrite(unit, UNIT, number);
  }
}

// The report file's bytes for writeProbeReport(rows), worked out by hand.
inline std::string probeReportFile(int rows = 0) {
  std::string bytes = " alpha\r\nXbeta  1.50 -2.25\r\n";
  for (int i = 1; i <= rows; ++i) {
    std::string number = std::to_string(i) + ".0";
    bytes += " row" + std::string(8 - number.size(), ' ') + number + "\r\n";
  }
  return bytes + "0gamma\r\n";
}

}  // namespace testsupport
