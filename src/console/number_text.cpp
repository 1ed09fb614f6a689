#include "console/number_text.h"

#include "extended/pow10.h"

#include <algorithm>
#include <array>

namespace lnseries {
namespace {

constexpr std::uint64_t kCarryPlace = 1000000000000000000ULL; // 10^18

// The digit string: the carry place, then the 18 digits of a magnitude below
// 16 rounded to 17 decimal places.
constexpr int kStringDigits = 18;
constexpr int kScaledDecimals = 17;

// The exponent form: the sign place, n digits with a point behind the first,
// "E", the exponent's sign and its four digits: n + 8 characters, with n from
// 2 to 18.
constexpr int kExponentDigits = 4;
constexpr int kExponentFormExtra = 8;
constexpr int kFewestSignificant = 2;

// The decimal digits of a magnitude scaled below 16: place[0] is the carry
// place, place[1..18] the 18 digits of m rounded to 17 decimal places; every
// place behind them is a zero.
struct Digits {
    std::array<char, 1 + kStringDigits> place{};
    int exponent = 0; // decimal exponent of place[1]

    bool carry() const { return place[0] == 1; }
};

// Divides or multiplies m by powers of ten until 2^0 <= m < 2^4; t is
// floor(b * log10 2) with log10 2 taken as 19728 / 2^16.
int scale_below_sixteen(Extended& m)
{
    int e = 0;
    while (!m.is_zero()) {
        const int t = (m.binary_exponent() * 19728) >> 16;
        if (t == 0) break;
        m = scale_pow10(m, -t);
        e += t;
    }
    return e;
}

Digits digits_of(Extended m, int exponent)
{
    Digits digits;
    digits.exponent = exponent;
    std::uint64_t p = (m * pow10_factor(kScaledDecimals)).round_to_uint64();
    if (p >= kCarryPlace) {
        digits.place[0] = 1;
        p -= kCarryPlace;
    }
    for (auto i = static_cast<std::size_t>(kStringDigits); i >= 1; --i, p /= 10) {
        digits.place[i] = static_cast<char>(p % 10);
    }
    return digits;
}

// Keeps n digits behind the carry place, rounding half up on digit n + 1
// alone; from 18 digits on nothing is rounded.
void round_to_places(Digits& digits, int n)
{
    if (n >= kStringDigits) return;
    const auto un = static_cast<std::size_t>(n);
    const bool up = digits.place[un + 1] >= 5;
    std::fill(digits.place.begin() + static_cast<std::ptrdiff_t>(un) + 1, digits.place.end(), char{0});
    for (std::size_t i = un; up; --i) {
        if (++digits.place[i] < 10) break;
        digits.place[i] = 0;
    }
}

char digit(const Digits& digits, int i)
{
    return i > kStringDigits ? '0' : static_cast<char>('0' + digits.place[static_cast<std::size_t>(i)]);
}

std::string pad(std::string text, int width)
{
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string fixed_text(bool negative, Extended m, int decimals)
{
    const int e = m >= Extended::from_int32(10) ? scale_below_sixteen(m) : 0;
    Digits digits = digits_of(m, e);
    const int integers = e + 1;
    round_to_places(digits, integers + decimals);
    std::string text = negative ? "-" : "";
    const int first = digits.carry() ? 0 : 1;
    for (int i = first; i <= integers; ++i) text += digit(digits, i);
    if (decimals > 0) {
        text += '.';
        for (int i = integers + 1; i <= integers + decimals; ++i) text += digit(digits, i);
    }
    return text;
}

std::string exponent_text(bool negative, Extended m, int width)
{
    const int n = std::max(kFewestSignificant, std::min(kStringDigits, width - kExponentFormExtra));
    const int e = scale_below_sixteen(m);
    Digits digits = digits_of(m, e);
    round_to_places(digits, n);
    const int first = digits.carry() ? 0 : 1;
    const int exponent = digits.exponent + (digits.carry() ? 1 : 0);
    std::string text(static_cast<std::size_t>(std::max(0, width - n - kExponentFormExtra)), ' ');
    text += negative ? '-' : ' ';
    text += digit(digits, first);
    text += '.';
    for (int i = first + 1; i < first + n; ++i) text += digit(digits, i);
    text += exponent < 0 ? "E-" : "E+";
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    constexpr auto kWidth = static_cast<std::size_t>(kExponentDigits);
    text += std::string(kWidth - std::min(kWidth, magnitude.size()), '0') + magnitude;
    return text;
}

} // namespace

std::string integer_text(std::int32_t v, int width)
{
    return pad(std::to_string(v), width);
}

std::string real_text(Extended v, int width, int decimals)
{
    const bool negative = v.sign_bit();
    const Extended m = v.abs();
    // Never among the program's values; written as words, not digits.
    if (v.is_nan()) return pad("Nan", width);
    if (v.is_inf()) return pad(negative ? "-Inf" : "+Inf", width);
    return pad(decimals >= 0 ? fixed_text(negative, m, decimals) : exponent_text(negative, m, width), width);
}

} // namespace lnseries
