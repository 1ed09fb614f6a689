// The number forms: any 80-bit value with any width and decimal count, and
// any integer with any width. Each text is checked against the rules of its
// form (layout, width, digit count, sign, exponent range) and read back with
// the C library to check that its digits are those of the value.
#include "checks.h"

#include "console/number_text.h"
#include "extended/extended.h"
#include "extended/numeric_environment.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lnseries::fuzz {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Strips the blanks ahead of a text padded to `width`; the text must be
// exactly as long as its body or the width.
std::string unpadded(const std::string& text, int width)
{
    std::size_t blanks = 0;
    while (blanks < text.size() && text[blanks] == ' ') ++blanks;
    const std::string body = text.substr(blanks);
    const std::size_t want = std::max<std::size_t>(body.size(), width > 0 ? static_cast<std::size_t>(width) : 0);
    if (text.size() != want) fail("padding differs from the width", text);
    return body;
}

// v / 10^e without leaving the range: two steps of at most 10^2476 each.
long double scaled_down(long double v, int e)
{
    const int half = e / 2;
    return v * std::pow(10.0L, -half) * std::pow(10.0L, -(e - half));
}

void check_integer(std::int32_t v, int width)
{
    char plain[16];
    std::snprintf(plain, sizeof plain, "%d", v);
    const std::string text = integer_text(v, width);
    if (unpadded(text, width) != plain) fail("integer form", text);
}

void check_fixed(long double v, int width, int decimals, const std::string& text)
{
    std::string body = unpadded(text, width);
    const bool negative = !body.empty() && body[0] == '-';
    if (negative != std::signbit(v)) fail("sign differs from the sign bit", text);
    const std::string digits = body.substr(negative ? 1 : 0);
    const std::size_t point = digits.find('.');
    const std::string integers = digits.substr(0, point);
    const std::size_t fraction = point == std::string::npos ? 0 : digits.size() - point - 1;
    if (fraction != static_cast<std::size_t>(decimals) || (decimals == 0) != (point == std::string::npos)) {
        fail("decimal count differs", text);
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != point && !digit(digits[i])) fail("not a digit", text);
    }
    if (integers.empty() || (integers.size() > 1 && integers[0] == '0')) fail("integer digits malformed", text);
    const long double m = std::fabs(v);
    if (m < 1e18L) {
        // The digits are m rounded to 17 places, then cut at `decimals`.
        const long double got = std::strtold(digits.c_str(), nullptr);
        const long double bound = 0.5L * std::pow(10.0L, -decimals) + 1e-17L + m * 0x1p-56L;
        if (!(std::fabs(got - m) <= bound)) fail("value differs", text);
        return;
    }
    // From 10^18 on only 18 significant digits are non-zero.
    const int e = static_cast<int>(integers.size()) - 1;
    const std::string mantissa = integers.substr(0, 1) + "." + integers.substr(1, 18);
    const long double got = std::strtold(mantissa.c_str(), nullptr);
    if (!(std::fabs(got - scaled_down(m, e)) <= 2e-17L)) fail("digits differ", text);
    if (integers.find_first_not_of('0', 19) != std::string::npos) fail("digits beyond the 19th", text);
}

void check_exponent(long double v, int width, const std::string& text)
{
    const int n = std::max(2, std::min(18, width - 8));
    // Blanks up to the width, then n + 8 characters from the sign place on.
    const std::size_t length = static_cast<std::size_t>(n) + 8;
    if (text.size() != std::max<std::size_t>(length, width > 0 ? static_cast<std::size_t>(width) : 0) ||
        text.find_first_not_of(' ') < text.size() - length) {
        fail("exponent form length", text);
    }
    const std::string body = text.substr(text.size() - length);
    if (body[0] != (std::signbit(v) ? '-' : ' ')) fail("sign place differs from the sign bit", text);
    const std::string mantissa = body.substr(1, static_cast<std::size_t>(n) + 1);
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        if (i == 1 ? mantissa[i] != '.' : !digit(mantissa[i])) fail("mantissa malformed", text);
    }
    const std::string tail = body.substr(static_cast<std::size_t>(n) + 2);
    if (tail[0] != 'E' || (tail[1] != '+' && tail[1] != '-')) fail("exponent sign malformed", text);
    for (std::size_t i = 2; i < 6; ++i) {
        if (!digit(tail[i])) fail("exponent digits malformed", text);
    }
    const int e = std::atoi(tail.c_str() + 2) * (tail[1] == '-' ? -1 : 1);
    const long double m = std::fabs(v);
    if (m == 0) {
        if (mantissa != "0." + std::string(static_cast<std::size_t>(n) - 1, '0') || tail != "E+0000") fail("zero", text);
        return;
    }
    if (mantissa[0] == '0') fail("leading zero", text);
    if (e < -4951 || e > 4932) fail("exponent beyond the 80-bit range", text);
    // One unit of the last digit: from 10 to 16 the last digit is cut.
    const long double got = std::strtold(mantissa.c_str(), nullptr);
    if (!(std::fabs(got - scaled_down(m, e)) <= std::pow(10.0L, 1 - n) + 1e-16L)) fail("digits differ", text);
}

} // namespace
} // namespace lnseries::fuzz

// Input: 8 bytes significand, 2 bytes sign and exponent, 1 byte width, 1 byte
// decimal count (both signed), 4 bytes integer, 1 byte integer width.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lnseries;
    if (size < 17) return 0;
    load_numeric_environment();
    std::uint64_t significand;
    std::uint16_t top;
    std::int32_t integer;
    std::memcpy(&significand, data, 8);
    std::memcpy(&top, data + 8, 2);
    std::memcpy(&integer, data + 12, 4);
    const int width = static_cast<std::int8_t>(data[10]);
    const int decimals = static_cast<std::int8_t>(data[11]);
    const std::uint16_t exponent = top & 0x7FFF;
    // Only the encodings the unit itself produces: the integer bit is set
    // exactly for the normal values, infinities and NaNs.
    if (exponent == 0) {
        significand &= ~(1ULL << 63);
    } else {
        significand |= 1ULL << 63;
    }
    const Extended v = Extended::from_parts((top & 0x8000) != 0, exponent, significand);
    const long double hv = fuzz::to_long_double(v);
    char name[96];
    std::snprintf(name, sizeof name, "%.21Lg (width %d, decimals %d)", hv, width, decimals);
    fuzz::describe_input(name);

    fuzz::check_integer(integer, static_cast<std::int8_t>(data[16]));
    const std::string text = real_text(v, width, decimals);
    if (v.is_nan() || v.is_inf()) return 0; // never handed over by the program
    if (decimals >= 0) {
        fuzz::check_fixed(hv, width, decimals, text);
    } else {
        fuzz::check_exponent(hv, width, text);
    }
    return 0;
}
