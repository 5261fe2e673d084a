// textio/numberscan.h — the free-form reader's number converters: a token's
// text to an integer or a real, or the error it is. Internal to the library
// (and its tests): programs read numbers through listRead.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "textio/errors.h"

namespace textio {

// Integer syntax: [sign] digits, or [sign] [base] "#" digits of that base.
// Gives no error and sets `value`, or gives the error and leaves it. A
// magnitude too large is only reported at the end, so that a bad character or
// radix after it is what the user is told about.
std::optional<Error> integerValue(std::string_view text, std::int32_t& value);

// Real syntax: [sign] digits with at most one point, then [E|D [sign] digits]
// or [sign digits]. The first 18 significant digits make the value, formed in
// double precision and then rounded to single. Gives no error and sets
// `value`, or gives the error and leaves it.
std::optional<Error> realValue(std::string_view text, float& value);

}  // namespace textio
