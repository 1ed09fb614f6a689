// The running sum of the fast loops, and their tolerance test.
//
// While the sum s stays inside one binade [2^b, 2^(b+1)) (in magnitude), the
// program's sum round53(round64(q + s)) moves s by a whole number m of its
// units in the last place u = 2^(b-52), and m can be read off the binary64
// quotient d, counted in units u: for |d| < 2^40 u the extended term q is
// within about u * 2^-13 of d, and the 64-bit rounding of q + s (grid
// u * 2^-11) moves it by at most u * 2^-12, so unless d / u is close to a
// half-integer both roundings end on s + m * u, m the integer nearest to
// d / u. Inside the binade, adding m units to s is adding m to its bits.
// Larger terms are tested with the exact error of the division as well; the
// extended step decides near ties, at the edges of the binade, for sums
// near zero and for tiny powers.
// In context: doc/fast-loops.md, "Where each argument stands".
#pragma once

#include "extended/processor.h"
#include "series/fast/extended_fallbacks.h"
#include "series/fast/magnitude.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace lnseries::fast {
// Each file that builds fast loops gets its own copy, built for its own
// processor options.
namespace {

class RunningSum {
public:
    explicit RunningSum(double s) { settle(s); }

    double value() const { return std::bit_cast<double>(offset_ + binade_base_); }

    // Claim (fixed-point add): in: d the binary64 quotient a / divisor,
    // divisor = k, |a| <= 1. out: the sum is a / k + sum as the program
    // forms it (round53(round64(q + s)) for the extended term q); true when
    // it changed. Why: see below and the top of this file; add_large and the
    // extended step take what the fixed-point form leaves. Product gives the
    // exact remainder of the division (power_step.h).
    // In WebAssembly always inlined into the loops: Clang leaves it a call,
    // which keeps the sum in memory, a load and a store for every term.
    template <class Product>
    LNSERIES_WASM_ALWAYS_INLINE bool add(double d, double a, std::int32_t k, double divisor)
    {
        // t = d / u, signed towards the magnitude of the sum (exact: a
        // scaling by a power of two), rounded to a multiple of 2^-10 by the
        // addition of 1.5 * 2^42 and read as a fixed-point integer. Outside
        // |t| < 2^41 the bits are far from those of the shift, and the
        // difference, taken modulo 2^64, is far outside the limit below.
        const double shifted = d * inverse_ulp_ + kFixedShift;
        // What is read is t + 1/2 in 1024ths: its floor is m, the integer
        // nearest to t. Taken are |t| < 2^40 and a fraction of t + 1/2 other
        // than 0 (t not within 2^-11 of a half-integer): then t is within
        // 1/2 - 2^-11 of m, closer than the 1/2 - 2^-12 - 2^-13 (a little
        // less) that the roundings allow.
        const auto fixed = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(shifted) - kFixedShiftBits);
        const bool small = static_cast<std::uint64_t>(fixed) + kFixedLimit < 2 * kFixedLimit;
        const bool clear = (fixed & kFractionMask) != 0;
        if (small && clear) [[likely]] {
            const std::int64_t m = fixed >> kFractionBits;
            const std::uint64_t next = offset_ + static_cast<std::uint64_t>(m);
            // The sum stays in its binade, and above its lowest value 2^b
            // (below which the exact sum could lie, on a finer grid).
            if (next < span_) [[likely]] {
                offset_ = next;
                return m != 0;
            }
        }
        return add_large<Product>(d, a, k, divisor);
    }

    // For the steps of four terms at once built on vector units: the sum's
    // offset in units above its binade's lowest value (inside the binade
    // while below span()), and 1 / u with the sign of the sum (0 outside a
    // binade).
    std::uint64_t offset() const { return offset_; }
    void move_to(std::uint64_t offset) { offset_ = offset; }
    std::uint64_t span() const { return span_; }
    double inverse_ulp() const { return inverse_ulp_; }

    // The limits of add_large's test and the fixed-point form of add,
    // which the vector steps make too: see there.
    static constexpr double kTieDistance = 0.5 - 0x1p-11;
    static constexpr double kLargestHigh = 0x1p51;
    // The near-tie rule (near_tie_steps): half the 64-bit grid of the sum
    // in its units, the band about it that binary64 leaves to the
    // extended step, in units of k, and the largest term it decides.
    static constexpr double kHalfGrid = 0x1p-12;
    static constexpr double kTieBand = 0x1p-23;
    static constexpr double kNearTieLargest = 0x1p40;
    // Adding and subtracting 1.5 * 2^52 rounds |high| < 2^51 to an integer.
    static constexpr double kRoundingShift = 0x1.8p52;

    // |d| < 2^40 u keeps the error of d against the extended term within
    // (2^-53 + 2^-64) |d| (plus 2^-1075 for a subnormal d, below 2^-124 u
    // given u >= 2^-951, a sum of at least 2^-899): u * 2^-13 and a little
    // more, which with the 2^-12 of the sum's rounding stays below the
    // 2^-11 kept from a tie. Each bit of fraction halves the terms that fall
    // near a tie, at random, and leave the blocks' test (half as many, for
    // x near 1, in 1024ths as in 512ths, which measured faster), and halves
    // the largest term taken (2^(50 - bits) u); the terms above it go to
    // add_large, and are few but for the first thousands of a sum. In
    // 1024ths of u.
    static constexpr int kFractionBits = 10;
    static constexpr std::int64_t kFractionMask = (1 << kFractionBits) - 1;
    static constexpr std::uint64_t kFixedLimit = std::uint64_t{1} << 50;
    // 1.5 * 2^42 and the numbers near it are spaced 2^-10 apart; the bits
    // taken off add 1/2 (512 1024ths) to what is read.
    static constexpr double kFixedShift = 0x1.8p52 / (1 << kFractionBits);
    static constexpr std::uint64_t kFixedShiftBits =
        std::bit_cast<std::uint64_t>(kFixedShift) - (std::uint64_t{1} << (kFractionBits - 1));
    // The shift's binade has a spacing of 2^-kFractionBits, and the terms
    // of the fixed-point range (below kFixedLimit 1024ths) stay inside it.
    static_assert(kFixedShift >= 0x1p52 / (1 << kFractionBits) && kFixedShift < 0x1p53 / (1 << kFractionBits));
    static_assert(static_cast<double>(kFixedLimit) <= kFixedShift * (1 << kFractionBits) - 0x1p52);
    // Adding kRoundingShift to |high| < kLargestHigh lands in [2^52, 2^53),
    // where the binary64 values are the integers.
    static_assert(kRoundingShift - kLargestHigh >= 0x1p52 && kRoundingShift + kLargestHigh <= 0x1p53);

private:
    static constexpr int kLowestExponentField = 1023 - 899;
    // The biased exponent of 1/u = 2^(1075 - field) is this less field
    // (1075 + 1023); it stays a normal number for every binade taken.
    static constexpr int kInverseUnitField = 2098;
    static_assert(kInverseUnitField - kLowestExponentField <= 2046);

    // Claim (large term): in: as add, for a term too large for the
    // fixed-point form or close to a tie there. out: as add. Why: the
    // term t (in units u) is d / u + r / (k u) with the exact remainder
    // r = a - d * k; let m be the integer nearest to high = d / u and
    // f = t - m. Against the extended sum, the 64-bit rounding of the term
    // adds at most |t| * 2^-64 units and that of the sum 2^-12: the sum is
    // s + m * u while |f| + |t| * 2^-64 + 2^-12 < 1/2, which
    // |f| < 1/2 - 2^-12 - 2^-13 - 2^-50 ensures (|t| < 2^51 + 1).
    //
    // f is not formed (that would take a second division); f * k is, as
    // g = Product::scaled_distance, within 2^-52 k of it. The test
    // |g| < c for c = (1/2 - 2^-11) * k, rounded up by at most 2^-54 k, then
    // gives |f| k < (1/2 - 2^-11) k + 2^-54 k + 2^-52 k, below
    // (1/2 - 2^-12 - 2^-13 - 2^-50) k.
    template <class Product>
    bool add_large(double d, double a, std::int32_t k, double divisor)
    {
        const double high = d * inverse_ulp_;
        if (magnitude(high) < kLargestHigh && Product::has_scaled_distance(a)) {
            const double m = (high + kRoundingShift) - kRoundingShift; // nearest integer
            const double g = Product::scaled_distance(a, d, divisor, inverse_ulp_, high, m);
            // kTieDistance is wide enough for the terms the fixed-point
            // form leaves near a tie to pass unless within 2^-11 of it.
            double steps = m;
            if (!(magnitude(g) < kTieDistance * divisor) && !near_tie_steps(high, g, m, divisor, steps)) {
                // In WebAssembly every call in the loops costs the values
                // live across it: there the terms go on to the one extended
                // step below (the page's scalar loops ran about 4% slower
                // with a second call here). Natively the code stays as it
                // was: GCC's fused tolerance loops ran slower with one call.
#if defined(LNSERIES_WASM)
                goto extended_step;
#else
                return add_exactly(a, k);
#endif
            }
            const std::uint64_t next = offset_ + static_cast<std::uint64_t>(static_cast<std::int64_t>(steps));
            if (next < span_) {
                offset_ = next;
                return steps != 0;
            }
        }
#if defined(LNSERIES_WASM)
    extended_step:
#endif
        return add_exactly(a, k);
    }

    // Claim (near tie): in: high = d / u, m the integer nearest to it and
    // g = Product::scaled_distance (f * k within 2^-52 k, f = t - m), for a
    // term add_large's test leaves near the half point h = m + sign(g) / 2.
    // out: true with the steps the program's sum takes, unless the term is
    // too large (|high| >= kNearTieLargest) or lies in the thin band where
    // binary64 cannot tell whether its 64-bit sum lands on h. Why: with q the
    // 80-bit term, T = q / u is within 2^-64 |t| < 2^-24 (and a little) of t
    // for |t| < 2^40. The sum's 64-bit rounding (grid 2^-11 units) lands
    // on h exactly when |T - h| <= 2^-12, and the 53-bit store then takes
    // the even significand of m and m + sign(g); otherwise it ends on the
    // integer nearest to T, m on the side of h that T lies on. |g| - k / 2
    // is exact (Sterbenz: |g| is near k / 2), and within 2^-24 k + 2^-52 k +
    // 2^-64 k < kTieBand k of (|T - m| - 1/2) k, which is +-|T - h| k. So
    // below (2^-12 - kTieBand) k it is the tie, and below
    // -(2^-12 + kTieBand) k it is m. Both bounds are products of k < 2^32
    // by constants of 12 significant bits, exact. The significand of the
    // sum is even when its offset is odd (the binade's lowest value, an
    // even significand, is offset -1).
    bool near_tie_steps(double high, double g, double m, double divisor, double& steps) const
    {
        if (!(magnitude(high) < kNearTieLargest)) return false;
        const double from_half = magnitude(g) - 0.5 * divisor;
        if (from_half < -(kHalfGrid + kTieBand) * divisor) return true; // m
        if (!(magnitude(from_half) < (kHalfGrid - kTieBand) * divisor)) return false;
        steps = steps_on_half(offset_, m, g);
        return true;
    }

public:
    // The steps of a term whose sum lands on the half point m + sign(g) / 2
    // (Claim near tie), from a sum at offset: to the even significand.
    static double steps_on_half(std::uint64_t offset, double m, double g)
    {
        const auto to_m = static_cast<std::uint64_t>(static_cast<std::int64_t>(m));
        const bool even_at_m = ((offset + to_m) & 1) != 0;
        return even_at_m ? m : m + (g > 0 ? 1.0 : -1.0);
    }

private:

    static constexpr std::uint64_t kSignificandMask = 0x000FFFFFFFFFFFFF;

    bool add_exactly(double a, std::int32_t k)
    {
        const double before = value();
        settle(fallback::add_term(a, k, before));
        return std::bit_cast<std::uint64_t>(value()) != std::bit_cast<std::uint64_t>(before);
    }

    void settle(double s)
    {
        const auto bits = std::bit_cast<std::uint64_t>(s);
        const int field = static_cast<int>((bits >> 52) & 0x7FF);
        const bool in_binade = field >= kLowestExponentField && field < 0x7FF;
        // 1 / u = 2^(1075 - field), whose biased exponent is
        // kInverseUnitField - field, with the sign of the sum: a term of
        // that sign adds to the bits.
        const std::uint64_t sign = bits & 0x8000000000000000;
        inverse_ulp_ = in_binade ? std::bit_cast<double>(sign | std::uint64_t(kInverseUnitField - field) << 52) : 0.0;
        // The sum is kept as its bits less those of the binade's lowest
        // value above 2^b, so that inside the binade it lies below span_;
        // outside a binade nothing does.
        binade_base_ = (bits & ~kSignificandMask) + 1;
        offset_ = bits - binade_base_;
        span_ = in_binade ? kSignificandMask : 0;
    }

    std::uint64_t offset_ = 0;
    double inverse_ulp_ = 0.0;
    std::uint64_t binade_base_ = 0;
    std::uint64_t span_ = 0;
};

// Claim (tolerance test): in: d the binary64 quotient a / k, e binary64.
// out: |a / k| > e for the extended term, decided by d unless |d| == e.
// Why (prose only): both roundings are monotone and e is a binary64 value, so |d| < e gives an
// extended term of at most e; and |d| > e gives one above e, since a term
// rounding to e in 64 bits is within 2^-11 binary64 units of e and would
// have given d == e.
//
// Claim (zero tolerance): in: e == 0 (a tolerance below 2^-1074 stored),
// |d| == 0. out: the extended term is above 0 exactly when a is not 0.
// Why: for a nonzero a, |a| >= 2^-1074 and k < 2^32, so |a / k| >= 2^-1106,
// far inside the range of the 80-bit format, whose rounding of it is no
// zero; a zero a gives a zero term. So where d underflows to 0 the power
// decides, and the one-term steps need no extended step for it.
//
// The test where |d| == e, out of line: the loops that test each term then
// keep fewer values live on their common path (WebAssembly's scalar loops
// measured slower with the zero tolerance's test in line).
[[gnu::noinline]] inline bool term_exceeds_at_tolerance(double a, std::int32_t k, double e)
{
    if (e == 0.0) return a != 0.0;
    return fallback::term_exceeds(a, k, e);
}

inline bool term_exceeds(double d, double a, std::int32_t k, double e)
{
    const double size = magnitude(d);
    if (size > e) [[likely]] return true;
    if (size < e) return false;
    return term_exceeds_at_tolerance(a, k, e);
}

} // namespace
} // namespace lnseries::fast
