// mtforward/main.cpp — the sounding program: dialog, sweep, report, stop.
#include <span>
#include <string_view>

#include "mtforward/model.h"
#include "mtforward/report.h"
#include "mtforward/sweep.h"
#include "textio/console.h"
#include "textio/listread.h"
#include "textio/options.h"
#include "textio/run.h"

using namespace mtforward;

namespace {

constexpr std::string_view USAGE =
    "Usage: mtforward [REPORT-FILE]\n"
    "       mtforward --help | --version\n"
    "\n"
    "Computes the magnetotelluric response of a horizontally layered earth\n"
    "(1 to 10 layers, the last a half-space) at 102 frequencies from 0.0001 Hz\n"
    "to 100000 Hz, and writes the apparent resistivity (ohm m) and the phase\n"
    "(degrees) as a report to REPORT-FILE.\n"
    "\n"
    "The dialog is in Turkish, in code page 857: it asks for the number of\n"
    "layers, their resistivities and the thicknesses of all but the last.\n"
    "Without REPORT-FILE the report's name is asked for once the curve is\n"
    "computed. A report named --help or --version is given as ./--help.\n"
    "On a UTF-8 terminal: geocalc-cp857 mtforward REPORT-FILE\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual: man mtforward\n";
constexpr std::string_view VERSION_LINE = "mtforward " GEOCALC_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
  textio::answerInformationOption(argc, argv, USAGE, VERSION_LINE);
  textio::startUp(argc, argv);

  textio::listWrite({"tabaka say\x8Ds\x8D"});  // "tabaka sayısı", 13 bytes
  textio::listRead({&layerModel.layerCount});
  const std::int32_t N = layerModel.layerCount;
  // The model has room for ten layers and the recursion needs at least one:
  // any other count ends the run before anything else is read.
  if (N < 1 || N > MAX_LAYERS)
    textio::endWithMessage("tabaka say\x8Ds\x8D 1 ile 10 aras\x8Dnda olmal\x8D" "d\x8Dr");

  const std::size_t R = static_cast<std::size_t>(N);
  const std::size_t T = static_cast<std::size_t>(N - 1);
  textio::listWrite({"\x94zdiren\x87ler"});  // "özdirençler", 11 bytes
  textio::listRead({std::span<float>(layerModel.resistivity).first(R)});
  textio::listWrite({"tabaka kal\x8Dnl\x8Dklar\x8D"});  // "tabaka kalınlıkları", 19 bytes
  textio::listRead({std::span<float>(layerModel.thickness).first(T)});

  sweepFrequencies();

  // "***  çıkış dosyası adını giriniz*******", 39 bytes
  textio::listWrite({"***  \x87\x8Dk\x8D\x9F dosyas\x8D ad\x8Dn\x8D giriniz*******"});
  writeSoundingReport();
  textio::stopRun();
}
