// The reading rules of standard input: where a number token begins and ends,
// which tokens are numbers and what values they give, and how the rest of
// an input line is discarded.
#pragma once

#include "extended/extended.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lnseries {

class Console;

inline constexpr std::size_t kRealTokenLimit = 64;
inline constexpr std::size_t kIntegerTokenLimit = 32;

// Bytes 0 to 32 separate tokens; every other byte belongs to one.
constexpr bool is_separator(int c) { return c >= 0 && c <= 32; }

// The value of a real token built digit by digit in extended precision and
// then scaled by its power of ten; empty when the token is not a number.
// A scaling step that overflows raises the overflow fault.
std::optional<Extended> parse_real(std::string_view token);

// The value of a decimal or hexadecimal integer token; empty when the token
// is not a number.
std::optional<std::int32_t> parse_integer(std::string_view token);

// Skips separators and takes a token of at most `limit` bytes; empty at end
// of input.
std::string read_token(Console& console, std::size_t limit);

// The real read: +0 at end of input; for a token that is not a number the
// pending code becomes 106 and the result is +0.
Extended read_real(Console& console);

// The integer read, with the same rules.
std::int32_t read_integer(Console& console);

// Discards input up to and including the next LF, or CR LF, or to the end.
void read_line(Console& console);

} // namespace lnseries
