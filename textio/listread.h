// textio/listread.h — the free-form input statement on the console.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <variant>

namespace textio {

// The items of one input statement. Array sections are given as spans; a span
// of size 0 contributes nothing.
using ReadItem = std::variant<std::int32_t*, float*, std::span<std::int32_t>, std::span<float>>;

// One free-form input statement on the console: values separated by blanks,
// commas or line ends, with repeat counts, nulls and an early end by a slash.
// It starts on a new input line and leaves the input at the start of a line.
// Fails only by ending the run.
void listRead(std::initializer_list<ReadItem> items);

}  // namespace textio
