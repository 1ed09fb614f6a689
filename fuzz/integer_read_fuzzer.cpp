// The integer read with the line read, from arbitrary standard input: every
// statement's value, pending code and stop position are checked against the
// plain input model and a wide-integer reading of the token.
#include "checks.h"
#include "input_model.h"

#include "console/number_reading.h"

#include <cstdio>
#include <optional>
#include <string>

namespace lnseries::fuzz {
namespace {

int digit_value(char c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

// The token's value taken in 64 bits: decimal up to 2147483647 (2147483648
// after "-"), hexadecimal up to 32 bits read as signed; empty otherwise.
std::optional<std::int32_t> expected_integer(const std::string& t)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int base = 10;
    if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == t.size()) return std::nullopt;
    std::uint64_t v = 0;
    for (; i < t.size(); ++i) {
        const int d = digit_value(t[i], base);
        if (d < 0) return std::nullopt;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFULL) return std::nullopt;
    }
    if (base == 10 && v > (negative ? 2147483648ULL : 2147483647ULL)) return std::nullopt;
    const std::uint32_t bits = static_cast<std::uint32_t>(negative ? 0 - v : v);
    return static_cast<std::int32_t>(bits);
}

std::optional<std::string> statement(Console& console, InputModel& model)
{
    const std::string token = model.token(kIntegerTokenLimit);
    const std::int32_t got = read_integer(console);
    const std::uint32_t pending = console.take_pending();
    const std::optional<std::int32_t> want = token.empty() ? std::optional<std::int32_t>(0) : expected_integer(token);
    if (!want) {
        if (pending != kCodeInvalidNumber || got != 0) fail("a token that is not a number is not refused", token);
    } else if (pending != 0 || got != *want) {
        std::fprintf(stderr, "got %d want %d pending %u\n", got, *want, pending);
        fail("value differs", token);
    }
    return token;
}

} // namespace
} // namespace lnseries::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lnseries;
    fuzz::run_read_statements(data, size, fuzz::statement);
    return 0;
}
