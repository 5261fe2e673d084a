// colecole/main.cpp — the spectrum program: dialog, header, one computed row per frequency, plain end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "colecole/params.h"
#include "colecole/report.h"
#include "colecole/response.h"
#include "textio/console.h"
#include "textio/listread.h"
#include "textio/options.h"
#include "textio/run.h"

using namespace colecole;

namespace {

constexpr std::string_view USAGE =
    "Usage: colecole [REPORT-FILE]\n"
    "       colecole --help | --version\n"
    "\n"
    "Computes the complex-resistivity spectrum of the Cole-Cole model\n"
    "R(w) = R0 [1 - m (1 - 1 / (1 + (i w tau)^c))] at 38 frequencies from\n"
    "0.0001 Hz to 100000 Hz, and writes its amplitude and its phase (mrad)\n"
    "as a report to REPORT-FILE.\n"
    "\n"
    "The dialog is in Turkish, in code page 857: it asks for R0, m, c and\n"
    "tau (seconds). Without REPORT-FILE the report's name is asked for\n"
    "before the first row. A report named --help or --version is given as\n"
    "./--help.\n"
    "On a UTF-8 terminal: geocalc-cp857 colecole REPORT-FILE\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual: man colecole\n";
constexpr std::string_view VERSION_LINE = "colecole " GEOCALC_VERSION "\n";

// "** ZAVODO BAG.ILE FREKANS BAGIMLI ÖZDİRENC HESABI**"
constexpr std::string_view TITLE = "** ZAVODO BAG.ILE FREKANS BAGIMLI \x99ZD\x98RENC HESABI**";
static_assert(TITLE.size() == 51);
constexpr std::string_view ASK_PARAMETERS = "***** ... R  ... m .... c ...... To ....  *** GIRINIZ";
static_assert(ASK_PARAMETERS.size() == 53);
constexpr std::string_view RULE_ABOVE = "**************************************";
static_assert(RULE_ABOVE.size() == 38);
// ">>Çıkış dosyası adını yazınız *.*<<<<<<"
constexpr std::string_view ASK_FILE = ">>\x80\x8Dk\x8D\x9F dosyas\x8D ad\x8Dn\x8D yaz\x8Dn\x8Dz *.*<<<<<<";
static_assert(ASK_FILE.size() == 39);
constexpr std::string_view RULE_BELOW = "***************************************";
static_assert(RULE_BELOW.size() == 39);

}  // namespace

int main(int argc, char** argv) {
  textio::answerInformationOption(argc, argv, USAGE, VERSION_LINE);
  textio::startUp(argc, argv);
  static ColeColeParams params;

  textio::listWrite({TITLE});
  textio::listWrite({ASK_PARAMETERS});
  textio::listRead({&params.R0, &params.m, &params.c, &params.tau});
  // The file-name prompt reads nothing: the header's first record asks for the
  // name when the command line gives none.
  textio::listWrite({RULE_ABOVE});
  textio::listWrite({ASK_FILE});
  textio::listWrite({RULE_BELOW});

  writeSpectrumHeader(params);
  // Each row is written as soon as it is computed, so a run that ends on a
  // fault keeps every row before it.
  for (std::int32_t i = 1; i <= FREQUENCY_COUNT; ++i) {
    const float& frequency = spectrumFrequency[static_cast<std::size_t>(i - 1)];
    float amplitude = 0;
    float phaseMrad = 0;
    coleColeResponse(params, frequency, amplitude, phaseMrad);
    writeSpectrumRow(frequency, amplitude, phaseMrad);
  }
  textio::endRun();
}
