#include "series/index_bound.h"

#include <cmath>
#include <limits>

namespace lnseries {
namespace {

constexpr std::int32_t kLastIndex = std::numeric_limits<std::int32_t>::max();

// Takes off far more than the at most 70 binary64 roundings below can add
// (70 * 2^-53 < 2^-46), so every bound computed here is a lower bound.
constexpr double kMargin = 1 - 0x1p-40;

// c^n by squaring, 0 <= c <= 1, n >= 0: at most 62 roundings, and only
// powers c^(2^i) with 2^i <= n are formed, each at least c^n.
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

} // namespace

// Each stored power is the exact |a| * |x| rounded to 64 and to 53 bits;
// while that product is normal it loses at most a factor
// (1 - 2^-64)(1 - 2^-53) > 1 - 2^-52. So with c = |x| (1 - 2^-52) and
// B = |a| c^(2147483647 - k), every later power up to the last index is at
// least B, provided B is normal (then so are all the products before it),
// and every term is at least B / 2147483647 (less 2^-64 for its rounding).
bool runs_past_last_index(double x, double a, std::int32_t k, double e)
{
    const std::int64_t steps = std::int64_t{kLastIndex} - k;
    const double ratio = std::fabs(x) * (1 - 0x1p-52);
    const double lowest_power = std::fabs(a) * power(ratio, steps) * kMargin;
    // Keeps every product of the argument far from the subnormal range.
    if (!(lowest_power >= 0x1p-990)) return false;
    const double lowest_term = lowest_power / kLastIndex * kMargin;
    return lowest_term > e;
}

} // namespace lnseries
