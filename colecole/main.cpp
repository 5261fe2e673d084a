// colecole/main.cpp — the spectrum program.
#include "textio/console.h"

int main(int argc, char** argv) {
  textio::startUp(argc, argv);  // TODO(helper)
  textio::endRun();
}
