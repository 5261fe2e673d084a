// textio/options.h — the two information options, answered before the run begins.
#pragma once

#include <string_view>

namespace textio {

// When the first argument is exactly "--help" or "--version", writes `usage`
// or `versionLine` (each with its own line ends) to standard output and ends
// the process: status 0, or 1 when standard output cannot take the text.
// Nothing is read, prompted or opened. Any other first argument, and none,
// returns at once: it is the report's name, for the run to come.
void answerInformationOption(int argc, char** argv, std::string_view usage, std::string_view versionLine);

}  // namespace textio
