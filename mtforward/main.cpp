// mtforward/main.cpp — the sounding program: dialog, sweep, report, stop.
#include <span>

#include "mtforward/model.h"
#include "mtforward/report.h"
#include "mtforward/sweep.h"
#include "textio/console.h"
#include "textio/listread.h"
#include "textio/run.h"

using namespace mtforward;

int main(int argc, char** argv) {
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
