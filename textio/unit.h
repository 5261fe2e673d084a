// textio/unit.h — the record of one connected unit: the console, a report file or a device.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace textio {

struct IoUnit {
  enum class Kind { terminal, sequentialFile };
  static constexpr std::size_t TERMINAL_BUFFER = 132;
  static constexpr std::size_t FILE_BUFFER = 1024;
  static constexpr std::size_t NAME_CAPACITY = 81;

  std::array<char, NAME_CAPACITY> name{};  // NUL-terminated; shown in error reports
  int handle = -1;
  Kind kind = Kind::terminal;
  bool lineOpen = false;     // terminal: text is on the current line, not yet ended
  bool recordBegun = false;  // terminal: part of the current record reached the device
  bool dirty = false;        // buffer holds output not yet written
  bool cutPending = false;   // file: old content still to be cut at the first write
  std::array<char, FILE_BUFFER> buffer{};
  std::size_t capacity = TERMINAL_BUFFER;  // bytes of buffer in use for this kind
  std::size_t position = 0;                // next byte to use
  std::ptrdiff_t last = -1;                // input: index of the last valid byte; -1 empty

  std::string_view unitName() const { return std::string_view(name.data()); }
  // Longer names are cut to the record's room.
  void setName(std::string_view text) {
    const std::size_t count = std::min(text.size(), name.size() - 1);
    std::memcpy(name.data(), text.data(), count);
    name[count] = '\0';
  }
};

}  // namespace textio
