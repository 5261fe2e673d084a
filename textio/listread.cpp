// textio/listread.cpp — console input lines and the free-form input statement.
#include "textio/console.h"

namespace textio {

void listRead(std::initializer_list<ReadItem>) {}  // TODO(helper)
std::size_t readNameLine(char*, std::size_t, std::string_view) { return 0; }  // TODO(helper)

}  // namespace textio
