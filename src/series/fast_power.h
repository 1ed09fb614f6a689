// The running power of the fast loops: a := -a * x in binary64.
//
// The program rounds the exact product P = -a * x twice, to 64 and then to
// 53 bits. That gives the once-rounded binary64 product p, except where the
// 64-bit rounding lands on a midpoint between two binary64 values, which
// only a P within half a 64-bit unit of such a midpoint can do: then
// |P - p| >= ulp(p) * (1/2 - 2^-12). The error P - p is formed exactly
// (Dekker's product), and only a product close to a midpoint, or one so
// small that the error term is no longer exact, takes the extended step.
#pragma once

#include "series/series_steps.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace lnseries::fast {

class PowerStep {
public:
    // |x| < 1.
    explicit PowerStep(double x) : x_(x), minus_x_(-x) { split(minus_x_, high_, low_); }

    // The stored power after a, |a| <= 1.
    double next(double a) const
    {
        // a * (-x) is -(a * x) exactly: the rounding is symmetric.
        const double p = a * minus_x_;
        if (std::fabs(p) >= kSmallestChecked && std::fabs(product_error(a, p)) < midpoint_margin(p))
            [[likely]] return p;
        return step::next_power(a, x_);
    }

private:
    // Above this magnitude p is normal and every partial product of the
    // error term is a multiple of 2^-1074 well inside the normal range, so
    // the error term is exact.
    static constexpr double kSmallestChecked = 0x1p-900;
    // Veltkamp's constant 2^27 + 1 cuts a 53-bit significand into a high and
    // a low half of at most 26 bits each (the low half takes a sign).
    static constexpr double kSplitter = 0x1p27 + 1;
    static constexpr std::uint64_t kExponentMask = 0x7FF0000000000000;

    static void split(double v, double& high, double& low)
    {
        const double c = kSplitter * v;
        high = c - (c - v);
        low = v - high;
    }

    // a * (-x) - p, exact for |a| <= 1 and |p| >= kSmallestChecked.
    double product_error(double a, double p) const
    {
        double high, low;
        split(a, high, low);
        return (((high * high_ - p) + high * low_) + low * high_) + low * low_;
    }

    // ulp(p) * (1/2 - 2^-11): below it the 64-bit rounding of P cannot reach
    // a midpoint next to p. A power of two p with P below it has its lower
    // midpoint at ulp(p) / 4, but both roundings give p there (the tie goes
    // to the even p), so the ulp above p is the one that counts. p is normal.
    static double midpoint_margin(double p)
    {
        const std::uint64_t exponent = std::bit_cast<std::uint64_t>(p) & kExponentMask;
        return std::bit_cast<double>(exponent - (std::uint64_t{52} << 52)) * (0.5 - 0x1p-11);
    }

    double x_;
    double minus_x_;
    double high_ = 0.0;
    double low_ = 0.0;
};

} // namespace lnseries::fast
