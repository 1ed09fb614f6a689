/*
 * Reading a number takes two stages: read_token cuts a run of non-separator bytes out of the
 * console, then parse_real or parse_integer must consume that token to its end or reject it. The
 * parsers know nothing of the console and report a bad token as an empty optional, which read_real
 * and read_integer turn into a pending code and a zero result. What carries over from one read to
 * the next is held by the console: its input position and its pending code.
 */
#include "console/number_reading.h"

#include "console/console.h"
#include "extended/pow10.h"

#include <algorithm>

namespace lnseries {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A cursor over a token.
struct Cursor {
    std::string_view text;
    std::size_t pos = 0;

    bool done() const { return pos == text.size(); }
    char peek() const { return done() ? '\0' : text[pos]; }
    bool take(char c)
    {
        // peek() also gives '\0' at the end, so done() is what stops pos from passing text.size().
        if (peek() != c || done()) return false;
        ++pos;
        return true;
    }
    // An optional sign; true when it was "-".
    bool take_sign()
    {
        if (take('-')) return true;
        take('+');
        return false;
    }
};

// Appends decimal digits to v, each as v * 10 + d rounded twice; returns the count.
int take_digits(Cursor& cur, Extended& v)
{
    const Extended ten = Extended::from_int32(10);
    int count = 0;
    while (!cur.done() && is_digit(cur.peek())) {
        v = v * ten + Extended::from_int32(cur.peek() - '0');
        ++cur.pos;
        ++count;
    }
    return count;
}

// Beyond this magnitude every exponent scales to infinity or zero alike:
// a token of at most 64 characters has fewer than 64 fraction digits.
constexpr int kExponentCap = 100000;

std::optional<int> take_exponent(Cursor& cur)
{
    const bool negative = cur.take_sign();
    if (cur.done()) return std::nullopt;
    int value = 0;
    for (; !cur.done(); ++cur.pos) {
        if (!is_digit(cur.peek())) return std::nullopt;
        // Capping at each step keeps the product within int, while the loop goes on checking that
        // the remaining characters are digits.
        value = std::min(kExponentCap, value * 10 + (cur.peek() - '0'));
    }
    return negative ? -value : value;
}

std::optional<std::int32_t> parse_hex(Cursor& cur, bool negative)
{
    if (cur.done()) return std::nullopt;
    std::uint32_t value = 0;
    for (; !cur.done(); ++cur.pos) {
        const int d = hex_digit(cur.peek());
        // Tested before the multiplication: a value above 0x0FFFFFFF would lose its top digit. All
        // 32 bits may be used, so "$FFFFFFFF" gives -1.
        if (d < 0 || value > 0x0FFFFFFFU) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    if (negative) value = 0U - value;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parse_decimal(Cursor& cur, bool negative)
{
    if (cur.done()) return std::nullopt;
    std::uint32_t value = 0;
    for (; !cur.done(); ++cur.pos) {
        // Up to 214748364 a further digit gives at most 2147483649, which fits 32 unsigned bits;
        // the exact limit is checked after the loop, where only a negative token may reach
        // 2147483648.
        if (!is_digit(cur.peek()) || value > 214748364U) return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(cur.peek() - '0');
    }
    if (value > (negative ? 2147483648U : 2147483647U)) return std::nullopt;
    if (negative) value = 0U - value;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<Extended> parse_real(std::string_view token)
{
    Cursor cur{token};
    const bool negative = cur.take_sign();
    if (cur.done() && cur.pos > 0) return std::nullopt;
    Extended value;
    take_digits(cur, value);
    int fraction = 0;
    if (cur.take('.')) fraction = take_digits(cur, value);
    int exponent = 0;
    if (cur.take('E') || cur.take('e')) {
        const std::optional<int> e = take_exponent(cur);
        if (!e) return std::nullopt;
        exponent = *e;
    }
    if (!cur.done()) return std::nullopt;
    // The digits were gathered as if there were no point: "12.5E3" is 125 with one fraction digit,
    // scaled by 10^(3 - 1) to 12500.
    value = scale_pow10(value, exponent - fraction);
    return negative ? -value : value;
}

std::optional<std::int32_t> parse_integer(std::string_view token)
{
    Cursor cur{token};
    const bool negative = cur.take_sign();
    if (cur.done()) return std::nullopt;
    const bool zero_x = cur.peek() == '0' && cur.pos + 1 < token.size() &&
                        (token[cur.pos + 1] == 'x' || token[cur.pos + 1] == 'X');
    // Steps over the "0" so that "0x1F" meets the same prefix test as "x1F" and "$1F".
    if (zero_x) ++cur.pos;
    if (cur.take('$') || cur.take('x') || cur.take('X')) return parse_hex(cur, negative);
    return parse_decimal(cur, negative);
}

std::string read_token(Console& console, std::size_t limit)
{
    int c;
    do {
        c = console.next();
    } while (is_separator(c));
    std::string token;
    while (c != kEndOfInput) {
        if (is_separator(c)) {
            // The separator stays unread, so a line end right behind a number is still there for
            // read_line.
            console.put_back();
            break;
        }
        token.push_back(static_cast<char>(c));
        // Stops before fetching another byte; the rest of an overlong token is left for the next
        // read.
        if (token.size() == limit) break;
        c = console.next();
    }
    return token;
}

Extended read_real(Console& console)
{
    const std::string token = read_token(console, kRealTokenLimit);
    if (token.empty()) return Extended();
    const std::optional<Extended> v = parse_real(token);
    if (!v) console.set_pending(kCodeInvalidNumber);
    return v.value_or(Extended());
}

std::int32_t read_integer(Console& console)
{
    const std::string token = read_token(console, kIntegerTokenLimit);
    // End of input is not an error here, whereas parse_integer would reject an empty token and set
    // the pending code.
    if (token.empty()) return 0;
    const std::optional<std::int32_t> v = parse_integer(token);
    if (!v) console.set_pending(kCodeInvalidNumber);
    return v.value_or(0);
}

void read_line(Console& console)
{
    for (;;) {
        const int c = console.next();
        if (c == kEndOfInput || c == '\n') return;
        if (c != '\r') continue;
        const int after = console.next();
        if (after == kEndOfInput || after == '\n') return;
        // A CR alone doesn't end the line, but the byte after it may be the CR of a CR LF, as in
        // CR CR LF, so it is examined again.
        console.put_back();
    }
}

} // namespace lnseries
