// textio/message.cpp — the report and question builder.
#include "textio/message.h"

#include <algorithm>
#include <cstring>

namespace textio {

Message Message::report(const ErrorEntry& entry) {
  char code[5] = {entry.letter};
  // Filled from the right, so shorter numbers keep leading zeros: 57 becomes 0057 after the
  // letter.
  for (int i = 4, rest = entry.number; i >= 1; --i, rest /= 10) code[i] = static_cast<char>('0' + rest % 10);
  Message message;
  // `code` has no terminating NUL, so its length is passed explicitly.
  message.add("\r\nrun-time error ").add(std::string_view(code, sizeof code));
  return message;
}

Message& Message::add(std::string_view text) {
  // Text beyond the room left is cut off silently; once the buffer is full, further calls add
  // nothing.
  const std::size_t count = std::min(sizeof bytes_ - used_, text.size());
  if (count > 0) std::memcpy(bytes_ + used_, text.data(), count);
  used_ += count;
  return *this;
}

Message& Message::addNumber(long number) {
  char digits[24];
  std::size_t count = 0;
  // From the negative side, where every long has a place.
  long rest = number < 0 ? number : -number;
  do {
    // `rest` is never positive, so its remainder is 0 to -9: -42 stores '2', then '4', and the
    // digits are added in reverse.
    digits[count++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (number < 0) add("-");
  while (count > 0) add(std::string_view(&digits[--count], 1));
  return *this;
}

void Message::writeTo(platform::Handle handle) const { platform::writeBytes(handle, bytes_, used_); }

}  // namespace textio
