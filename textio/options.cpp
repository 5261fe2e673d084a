// textio/options.cpp — --help and --version: a text on standard output, then the end.
#include "textio/options.h"

#include "textio/platform.h"

namespace textio {

void answerInformationOption(int argc, char** argv, std::string_view usage, std::string_view versionLine) {
  if (argc < 2) return;
  const std::string_view first = argv[1];
  std::string_view text;
  if (first == "--help")
    text = usage;
  else if (first == "--version")
    text = versionLine;
  else
    return;
  // A text that did not reach its reader (a full disk, a closed descriptor)
  // is not a success; there is no report to write, so the status tells it.
  const bool written =
      platform::writeBytes(platform::STDOUT, text.data(), text.size()) == platform::WriteFailure::none;
  platform::exitProcess(written ? 0 : 1);
}

}  // namespace textio
