// colecole/report.cpp — the report layouts and the statements that write them.
#include "colecole/report.h"

#include <string_view>

#include "textio/format.h"

namespace colecole {

namespace {

using textio::fixed;
using textio::FormatItem;
using textio::FormatSpec;
using textio::literal;
using textio::newRecord;
using textio::skip;

constexpr int REPORT_UNIT = 1;

constexpr std::string_view TITLE = ">> COLE-COLE DISPERSIYONU-R(w)-SPEKTRUMU <<";
static_assert(TITLE.size() == 43);
// Each heading ends in the last column of its field, but "frekans(hz)" two
// columns beyond the frequency field; the line ends in the two blanks.
constexpr std::string_view HEADINGS = "    frekans(hz)      genlik     faz(mrad)  ";
static_assert(HEADINGS.size() == 43);

// An empty line, then the title.
constexpr FormatItem spectrumTitleItems[] = {newRecord(), literal(TITLE)};
constexpr FormatSpec spectrumTitle{spectrumTitleItems};
static_assert(textio::wellFormed(spectrumTitle));

// R0, m, c and tau; 40 columns.
constexpr FormatItem parameterLineItems[] = {
    skip(5), literal("Ro="), fixed(5, 1), skip(1), literal("m="),  fixed(6, 4),
    skip(1), literal("c="),  fixed(5, 3), skip(1), literal("To="), fixed(6, 3),
};
constexpr FormatSpec parameterLine{parameterLineItems, 0};
static_assert(textio::wellFormed(parameterLine));

constexpr FormatItem spectrumHeadingsItems[] = {skip(5), literal(HEADINGS)};
constexpr FormatSpec spectrumHeadings{spectrumHeadingsItems};
static_assert(textio::wellFormed(spectrumHeadings));

// Frequency, amplitude, phase; 46 columns.
constexpr FormatItem spectrumRowItems[] = {skip(3), fixed(15, 5), skip(2), fixed(12, 3), skip(2), fixed(12, 2)};
constexpr FormatSpec spectrumRow{spectrumRowItems, 0};
static_assert(textio::wellFormed(spectrumRow));

}  // namespace

void writeSpectrumHeader(const ColeColeParams& params) {
  textio::formattedWrite(REPORT_UNIT, spectrumTitle, {});
  const float parameters[] = {params.R0, params.m, params.c, params.tau};
  textio::formattedWrite(REPORT_UNIT, parameterLine, parameters);
  textio::formattedWrite(REPORT_UNIT, spectrumHeadings, {});
}

void writeSpectrumRow(const float& frequency, const float& amplitude, const float& phaseMrad) {
  const float values[] = {frequency, amplitude, phaseMrad};
  textio::formattedWrite(REPORT_UNIT, spectrumRow, values);
}

}  // namespace colecole
