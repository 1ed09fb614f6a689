#include "console/number_text.h"

#include "extended/pow10.h"

#include <algorithm>
#include <array>

namespace lnseries {
namespace {

constexpr std::uint64_t kCarryPlace = 1000000000000000000ULL; // 10^18

// The decimal digits of a magnitude scaled below 16: d[0] is the carry
// place, d[1..18] the 18 digits of m rounded to 17 decimal places; every
// place behind them is a zero.
struct Digits {
    std::array<char, 20> d{};
    int exponent = 0; // decimal exponent of digits[1]

    bool carry() const { return d[0] == 1; }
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
    Digits g;
    g.exponent = exponent;
    std::uint64_t p = (m * pow10_factor(17)).round_to_uint64();
    if (p >= kCarryPlace) {
        g.d[0] = 1;
        p -= kCarryPlace;
    }
    for (int i = 18; i >= 1; --i, p /= 10) g.d[static_cast<std::size_t>(i)] = static_cast<char>(p % 10);
    return g;
}

// Keeps n digits behind the carry place, rounding half up on digit n + 1
// alone; from 18 digits on nothing is rounded.
void cut(Digits& g, int n)
{
    if (n >= 18) return;
    const auto un = static_cast<std::size_t>(n);
    const bool up = g.d[un + 1] >= 5;
    std::fill(g.d.begin() + static_cast<std::ptrdiff_t>(un) + 1, g.d.end(), char{0});
    for (std::size_t i = un; up; --i) {
        if (++g.d[i] < 10) break;
        g.d[i] = 0;
    }
}

char digit(const Digits& g, int i)
{
    return i > 18 ? '0' : static_cast<char>('0' + g.d[static_cast<std::size_t>(i)]);
}

std::string pad(std::string text, int width)
{
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string fixed_text(bool negative, Extended m, int decimals)
{
    const int e = m >= Extended::from_int32(10) ? scale_below_sixteen(m) : 0;
    Digits g = digits_of(m, e);
    const int integers = e + 1;
    cut(g, integers + decimals);
    std::string text = negative ? "-" : "";
    const int first = g.carry() ? 0 : 1;
    for (int i = first; i <= integers; ++i) text += digit(g, i);
    if (decimals > 0) {
        text += '.';
        for (int i = integers + 1; i <= integers + decimals; ++i) text += digit(g, i);
    }
    return text;
}

std::string exponent_text(bool negative, Extended m, int width)
{
    const int n = std::max(2, std::min(18, width - 8));
    const int e = scale_below_sixteen(m);
    Digits g = digits_of(m, e);
    cut(g, n);
    const int first = g.carry() ? 0 : 1;
    const int exponent = g.exponent + (g.carry() ? 1 : 0);
    std::string text(static_cast<std::size_t>(std::max(0, width - n - 8)), ' ');
    text += negative ? '-' : ' ';
    text += digit(g, first);
    text += '.';
    for (int i = first + 1; i < first + n; ++i) text += digit(g, i);
    text += exponent < 0 ? "E-" : "E+";
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    text += std::string(4 - std::min<std::size_t>(4, magnitude.size()), '0') + magnitude;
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
