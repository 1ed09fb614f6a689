// The running power of the fast loops: a := -a * x in binary64.
//
// The program rounds the exact product P = -a * x twice, to 64 and then to
// 53 bits. That gives the once-rounded binary64 product p, except where the
// 64-bit rounding lands on a midpoint between two binary64 values, which
// only a P within half a 64-bit unit of such a midpoint can do: then
// |P - p| >= ulp(p) * (1/2 - 2^-12). The error P - p is formed exactly, and
// only a product close to a midpoint, or one so small that the error term
// is no longer exact, takes the extended step.
// In context: doc/fast-loops.md, "Where each argument stands".
#pragma once

#include "series/fast/extended_fallbacks.h"
#include "series/fast/magnitude.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace lnseries::fast {
// Each file that builds fast loops gets its own copy, built for its own
// processor options.
namespace {

// The exact error of a binary64 product, from Dekker's splitting into
// halves: works on any processor.
class SplitProduct {
public:
    // Below this magnitude of the product the partial products of the
    // error term may leave the normal range and round.
    static constexpr double kSmallestExact = 0x1p-900;

    explicit SplitProduct(double factor) { split(factor, high_, low_); }

    // a * factor - p for p = a * factor rounded, |a| <= 1,
    // |p| >= kSmallestExact.
    double error(double a, double p) const { return error(a, high_, low_, p); }

    // (binade - kSmallestExact) * per_binade: see PowerStep::margin.
    static double margin(double binade, double per_binade) { return (binade - kSmallestExact) * per_binade; }

    // a - d * divisor exactly, for the binary64 quotient d = a / divisor,
    // |a| >= kSmallestExact, divisor < 2^31 (d * divisor is close enough
    // to a for a - d * divisor to be exact).
    static double remainder(double a, double d, double divisor)
    {
        const double p = d * divisor;
        double high, low;
        split(divisor, high, low);
        return (a - p) - error(d, high, low, p);
    }

    // Keeps the remainder exact (no product near the subnormal range).
    static bool has_scaled_distance(double a) { return magnitude(a) >= kSmallestExact; }

    // (t - m) * k for the term t = a / k in units u = 1 / units and the
    // integer m nearest to high = d * units (|high| < 2^51), as needed by
    // the running sum, within 2^-52 k; |a| >= kSmallestExact. With the
    // exact remainder r, t = high + r / (k u), so the value is
    // (high - m) * k + r * units: high - m is exact, r * units too (a
    // scaling by a power of two, with no overflow as |r * units| <=
    // k ulp(high) / 2 < 2^30), and the two roundings, of a product of at
    // most k / 2 and of a sum of at most k, are off by at most
    // 2^-54 k + 2^-53 k together.
    static double scaled_distance(double a, double d, double divisor, double units, double high, double m)
    {
        return (high - m) * divisor + remainder(a, d, divisor) * units;
    }

    // Veltkamp's constant 2^27 + 1 cuts a 53-bit significand into a high and
    // a low half of at most 26 bits each (the low half takes a sign); the
    // SIMD128 lanes split with it too.
    static constexpr double kSplitter = 0x1p27 + 1;

private:
    static void split(double v, double& high, double& low)
    {
        const double c = kSplitter * v;
        high = c - (c - v);
        low = v - high;
    }

    static double error(double a, double factor_high, double factor_low, double p)
    {
        double high, low;
        split(a, high, low);
        return (((high * factor_high - p) + high * factor_low) + low * factor_high) + low * factor_low;
    }

    double high_ = 0.0;
    double low_ = 0.0;
};

// The same from fused multiply-adds; fast only where the processor has the
// instruction (the caller checks).
class FusedProduct {
public:
    // The fused error is the exact error rounded to a multiple of 2^-1074;
    // from here on that moves it by less than 2^-12 of ulp(p) (p >= 2^-1011
    // would do), which the margin leaves room for. Chosen so that
    // kSmallestExact * per_binade below stays a normal number: subnormal
    // operands are slow on many processors.
    static constexpr double kSmallestExact = 0x1p-960;

    explicit FusedProduct(double factor) : factor_(factor) {}

    double error(double a, double p) const { return std::fma(a, factor_, -p); }

    // The same margin in one fused operation; its single rounding may add
    // 2^-53 of it, which the margin leaves room for.
    static double margin(double binade, double per_binade)
    {
        return std::fma(binade, per_binade, -kSmallestExact * per_binade);
    }

    static double remainder(double a, double d, double divisor) { return std::fma(-d, divisor, a); }

    static bool has_scaled_distance(double) { return true; }

    // The same as SplitProduct::scaled_distance, for any a, from a alone:
    // t = a * units / k, so the value is a * units - m * k, formed in one
    // fused operation. a * units is exact (a scaling up by a power of two,
    // of a normal or subnormal a, far from overflow), and so the single
    // rounding is off by at most 2^-53 of the value, whose magnitude is
    // below k (|t - m| <= |t - high| + 1/2 < 3/4 for |high| < 2^51).
    static double scaled_distance(double a, double, double divisor, double units, double, double m)
    {
        return std::fma(-m, divisor, a * units);
    }

private:
    double factor_;
};

template <class Product>
class PowerStep {
public:
    // |x| < 1.
    explicit PowerStep(double x) : x_(x), minus_x_(-x), product_(-x) {}

    // The stored power after a, |a| <= 1.
    double next(double a) const
    {
        // a * (-x) is -(a * x) exactly: the rounding is symmetric.
        const double p = a * minus_x_;
        if (magnitude(product_.error(a, p)) < margin(p)) [[likely]] return p;
        return refused_step(a, p, x_);
    }

    // Claim (power margin): in: p = a * (-x) rounded once, its error
    // E = P - p from Product (exact, or within 2^-12 ulp(p) for the fused
    // form at |p| >= kSmallestExact). out: |E| < margin(p) gives the stored
    // power p. Why: margin(p) is at most ulp(p) * (1/2 - 2^-11) (as a
    // multiple of 2^b <= |p|, kMarginPerBinade), and below it the 64-bit
    // rounding of P cannot reach a midpoint next to p. A power of two p with
    // P below it has its lower midpoint at ulp(p) / 4, but both roundings
    // give p there (the tie goes to the even p), so the ulp above p is the
    // one that counts. (The vector steps make the same test.)
    static constexpr double kMarginPerBinade = 0x1p-52 * (0.5 - 0x1p-11);

    // The scaled test of small products (Claim small_exact_enough in
    // vector/block_powers.h, whose block test is the same on lanes): a and
    // p are scaled by kSmallScale, and the margin is that of the product's
    // binade, or of kLowestBinade for a subnormal p or a zero.
    static constexpr double kSmallScale = 0x1p100;
    static constexpr double kLowestBinade = 0x1p-1022;

    // Claim (small power step): in: a, p = a * (-x) rounded once, which the
    // margin test refused. out: p when the scaled test takes it (then p is
    // the stored power), else the extended step's power. Why: the scaled
    // test is sound for any product (small_exact_enough); it takes the
    // products below Product::kSmallestExact that are not near a midpoint,
    // which the margin test refuses all, so that a run of subnormal powers
    // stays in binary64 but where the bits need the extended step.
    double next_near_midpoint_or_small(double a, double p) const
    {
        if (magnitude(p) >= Product::kSmallestExact) return next_near_midpoint(a, p);
        const double error = product_.error(a * kSmallScale, p * kSmallScale);
        const double margin = std::fmax(binade(p), kLowestBinade) * (kMarginPerBinade * kSmallScale);
        if (magnitude(error) < margin) return p;
        return fallback::next_power(a, x_);
    }

    // Claim (power near midpoint): in: |p| >= Product::kSmallestExact, which
    // the margin test refused (P near a midpoint p +- ulp(p) / 2). out: the
    // stored power. Why: here the error E = P - p is exact (its lowest bit,
    // ulp(a) ulp(f) >= 2^-1065, is no finer than the binary64 grid; the
    // split form's is exact above its kSmallestExact). The 64-bit rounding
    // of P has the grid 2^-11 ulp(p) and lands on the midpoint m = p +
    // sign(E) ulp(p) / 2 exactly when |P - m| = ulp(p) / 2 - |E| <=
    // kMidpointReach * ulp(p) / 2 (at equality the tie of the 64-bit grid
    // goes to m, whose 64-bit significand is even); the 53-bit store then
    // takes the even one of p and its neighbour towards P, and otherwise p.
    // ulp(p) / 2 - |E| is exact where it matters (Sterbenz, |E| >= ulp / 4),
    // and larger than the reach elsewhere. The neighbour p + sign(E) ulp(p)
    // is a binary64 value: P is not below a power of two p here, where
    // |E| <= ulp(p) / 4 passes the margin test.
    double next_near_midpoint(double a, double p) const
    {
        const double error = product_.error(a, p);
        const double half_ulp = binade(p) * 0x1p-53;
        if (half_ulp - magnitude(error) > kMidpointReach * half_ulp) return p;
        const bool even = (std::bit_cast<std::uint64_t>(p) & 1) == 0;
        return even ? p : p + std::copysign(2 * half_ulp, error);
    }

    // Half the 64-bit grid, in half units of the last place of binary64.
    static constexpr double kMidpointReach = 0x1p-11;

private:
    // The step of a product the margin test refused, out of line and from
    // the values alone, as the extended step's call is: the common path's
    // loop then keeps no more values live than it needs, nor the step in
    // memory (WebAssembly's scalar loops measured slower with this path
    // called on the step itself). The split of x is formed again here, on
    // the refused products only; p is passed on, not formed again, as a run
    // of subnormal powers comes here at every term and a product with a
    // subnormal operand is slow.
    [[gnu::noinline]] static double refused_step(double a, double p, double x)
    {
        return PowerStep(x).next_near_midpoint_or_small(a, p);
    }

    static constexpr std::uint64_t kExponentMask = 0x7FF0000000000000;

    // (2^b - Product::kSmallestExact) * kMarginPerBinade for
    // 2^b <= |p| < 2^(b+1), 2^b read as 0 for a subnormal p: the margin or
    // a little less, and zero or negative below kSmallestExact, so that
    // those products take the extended step. (The operands stay normal
    // numbers: subnormal operands are slow on many processors.) The binade
    // is cut out of p with a vector mask, which keeps it in a
    // floating-point register.
    static double margin(double p) { return Product::margin(binade(p), kMarginPerBinade); }

    // 2^b for 2^b <= |p| < 2^(b+1), 0 for a subnormal p.
    static double binade(double p)
    {
        using Doubles = double __attribute__((vector_size(16)));
        using Bits = std::uint64_t __attribute__((vector_size(16)));
        const Doubles value = {p, 0.0};
        const Bits exponent = std::bit_cast<Bits>(value) & Bits{kExponentMask, 0};
        return std::bit_cast<Doubles>(exponent)[0];
    }

    double x_;
    double minus_x_;
    Product product_;
};

} // namespace
} // namespace lnseries::fast
