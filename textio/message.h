// textio/message.h — the one builder of the library's own reports and questions.
// A message is put together in a fixed buffer and written with one call: it
// allocates nothing and makes no other call, so a report is whole and safe to
// write even on the way out of a floating-point fault.
#pragma once

#include <cstddef>
#include <string_view>

#include "textio/errors.h"
#include "textio/platform.h"

namespace textio {

class Message {
 public:
  // An empty line, then "run-time error " and the error's letter and number:
  // the start every report of the library has.
  static Message report(const ErrorEntry& error);
  static Message report(Error error) { return report(entryOf(error)); }

  // Text beyond the buffer's room is dropped: no report comes near it.
  Message& add(std::string_view text);
  Message& addNumber(long number);  // decimal, "-" for a negative one, no leading zeros

  std::string_view text() const { return {bytes_, used_}; }
  // Failures are not reported: there is nowhere left to report them.
  void writeTo(platform::Handle handle) const;

 private:
  char bytes_[256];
  std::size_t used_ = 0;
};

}  // namespace textio
