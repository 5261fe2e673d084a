// textio/console.h — list-directed output on the console: the prompts.
#pragma once

#include <initializer_list>
#include <string_view>

namespace textio {

// One list-directed output record of text items (a prompt), shown at the start
// of its own line. At most 79 bytes of text per record; longer text goes on in
// further records. A failed write ends the run.
void listWrite(std::initializer_list<std::string_view> texts);

}  // namespace textio
