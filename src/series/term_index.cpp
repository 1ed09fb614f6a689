#include "series/term_index.h"

#include "series/extended_steps.h"

#include <cmath>

namespace lnseries {
namespace {

// Takes off far more than the few binary64 roundings of a product or a
// quotient below can add (each at most 2^-53), so a bound stays a lower bound.
constexpr double kMargin = 1 - 0x1p-40;

// Takes off more than the rounding error of power() for n < 2^31. Squaring
// doubles the relative error of what it squares, so c^(2^i) formed by i
// squarings is off by at most (2^i - 1) * 2^-53, and the product of at most
// 31 such powers, with its own 31 roundings, by at most about
// (2^32 + 31) * 2^-53 < 2^-20; the rounding of c itself, raised to the n-th
// power, adds at most n * 2^-53 < 2^-22.
constexpr double kPowerMargin = 1 - 0x1p-18;

// c^n by squaring, 0 <= c <= 1, 0 <= n < 2^31: only powers c^(2^i) with
// 2^i <= n are formed, each at least c^n.
double power(double c, std::int64_t n)
{
    double result = 1.0;
    double square = c;
    while (n > 0) {
        if (n & 1) result *= square;
        n >>= 1;
        if (n > 0) square *= square;
    }
    return result;
}

// At a fixed point of the power (|a| * |x| rounds back to |a|, as it does
// for a non-zero subnormal a when |x| > 1/2) every later power has the same
// magnitude, so the terms only shrink with k: if the term at the last index
// still exceeds e, every term up to it does, and the loop would pass it.
bool stuck_past_last_index(double a, double e)
{
    return step::exceeds(step::term(a, kLastTermIndex), e);
}

} // namespace

// Each stored power is the exact |a| * |x| rounded to 64 and to 53 bits;
// while that product is normal it loses at most a factor
// (1 - 2^-64)(1 - 2^-53) > 1 - 2^-52. So with c = |x| (1 - 2^-52) and
// B = |a| c^(2147483647 - k), every later power up to the last index is at
// least B, provided B is normal (then so are all the products before it),
// and every term is at least B / 2147483647 (less 2^-64 for its rounding).
bool runs_past_last_index(double x, double a, std::int32_t k, double e)
{
    const std::int64_t steps = std::int64_t{kLastTermIndex} - k;
    const double ratio = std::fabs(x) * (1 - 0x1p-52);
    const double lowest_power = std::fabs(a) * power(ratio, steps) * kPowerMargin * kMargin;
    // Keeps every product of the argument far from the subnormal range.
    if (!(lowest_power >= 0x1p-990)) return false;
    const double lowest_term = lowest_power / kLastTermIndex * kMargin;
    return lowest_term > e;
}

void check_term_index(double x, double a, double next, std::uint32_t k, double e)
{
    // k - 1 = 2147483647: the term at the last index has been added.
    if (k > static_cast<std::uint32_t>(kLastTermIndex)) raise_fault(Fault::integer_overflow);
    if (std::fabs(next) == std::fabs(a) && stuck_past_last_index(a, e)) raise_fault(Fault::integer_overflow);
    if (runs_past_last_index(x, next, static_cast<std::int32_t>(k), e)) raise_fault(Fault::integer_overflow);
}

} // namespace lnseries
