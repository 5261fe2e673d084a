// tests/support/report_probe.cpp — a small report program for the tests that
// need a real executable (a pseudo-terminal as its console): a prompt, the
// probe report on unit 2, then the stop.
#include "tests/support/report_probe.h"

int main(int argc, char** argv) {
  textio::startUp(argc, argv);
  textio::listWrite({testsupport::PROBE_PROMPT});
  testsupport::writeProbeReport();
  textio::stopRun();
}
