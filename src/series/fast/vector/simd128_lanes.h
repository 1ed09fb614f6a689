// The lane operations of WebAssembly SIMD128: two binary64 lanes a register,
// a block in two of them (lanes 0 and 1 low, 2 and 3 high), the exact
// errors of products from Dekker's splitting, as SplitProduct forms them.
// WebAssembly has no fused multiply-add; its relaxed form is left alone, as
// engines may round it once or twice. The integer product of the
// significands (i64x2.mul) would give the power's error too, but measured
// slower than the split, here and built for SSE2.
//
// Built with -msimd128 in the page's SIMD128 module; natively, the few
// operations that are WebAssembly instructions take their portable form
// (simd128_ops.h), which the tests run in every native build.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "series/fast/debug_check.h"
#include "series/fast/power_step.h"
#include "series/fast/running_sum.h"
#include "series/fast/vector/block.h"
#include "series/fast/vector/simd128_ops.h"

namespace lnseries::fast::simd128 {
namespace {

// A block's lanes in two registers.
struct PairedDoubles {
    DoublePair low;  // lanes 0 and 1
    DoublePair high; // lanes 2 and 3
};
struct PairedBits {
    BitsPair low;
    BitsPair high;
};

// The running power from block to block: scalar multiplications, each
// product straight into the next.
struct ScalarChain {
    using Last = double;

    static Last hold(double a) { return a; }
    static double value(Last last) { return last; }

    // From last = p0: the lanes {p0, p1, p2, p3}, and last moved on to p4,
    // each p(j+1) = p(j) * f.
    static PairedDoubles steps(Last& last, double f)
    {
        const double p0 = last;
        const double p1 = p0 * f;
        const double p2 = p1 * f;
        const double p3 = p2 * f;
        last = p3 * f;
        return PairedDoubles{DoublePair{p0, p1}, DoublePair{p2, p3}};
    }

    // A local of the inner loop, which the compiler keeps in a register
    // (WebAssembly has no registers of its own to pin).
    class ChainRegister {
    public:
        explicit ChainRegister(Last last) : last_(last) {}
        PairedDoubles steps(double f) { return ScalarChain::steps(last_, f); }
        Last release() { return last_; }

    private:
        Last last_;
    };
};

struct Simd128 {
    static constexpr int kVectorWidth = 2;
    static constexpr int kBlockSize = 4;
    // The large-term limit of BlockSum::add_large: RunningSum's, as four
    // steps below it add up exactly (below 2^53).
    static constexpr double kLargestHigh = RunningSum::kLargestHigh;
    using Doubles = PairedDoubles;
    using Bits = PairedBits;
    // Lane masks: all ones on a lane where a comparison holds.
    using Mask = PairedBits;
    using Product = SplitProduct;
    using Chain = ScalarChain;

    static Doubles splat(double v) { return Doubles{DoublePair{v, v}, DoublePair{v, v}}; }
    static Bits splat_bits(std::uint64_t v)
    {
        const auto s = static_cast<std::int64_t>(v);
        return Bits{BitsPair{s, s}, BitsPair{s, s}};
    }
    static Doubles lane_indices() { return Doubles{DoublePair{0.0, 1.0}, DoublePair{2.0, 3.0}}; }
    static Doubles load(const double* lanes)
    {
        return Doubles{DoublePair{lanes[0], lanes[1]}, DoublePair{lanes[2], lanes[3]}};
    }
    static double first_lane(Doubles v) { return v.low[0]; }
    static void store(double* lanes, Doubles v)
    {
        lanes[0] = v.low[0];
        lanes[1] = v.low[1];
        lanes[2] = v.high[0];
        lanes[3] = v.high[1];
    }
    static Bits load_bits(const std::uint64_t* lanes)
    {
        return Bits{BitsPair{static_cast<std::int64_t>(lanes[0]), static_cast<std::int64_t>(lanes[1])},
                    BitsPair{static_cast<std::int64_t>(lanes[2]), static_cast<std::int64_t>(lanes[3])}};
    }

    // Binary64 arithmetic, lane by lane, each rounded once (the build
    // contracts nothing, and SIMD128 has no fused operation to contract to).
    static Doubles add(Doubles a, Doubles b) { return Doubles{a.low + b.low, a.high + b.high}; }
    static Doubles sub(Doubles a, Doubles b) { return Doubles{a.low - b.low, a.high - b.high}; }
    static Doubles mul(Doubles a, Doubles b) { return Doubles{a.low * b.low, a.high * b.high}; }
    static Doubles div(Doubles a, Doubles b) { return Doubles{a.low / b.low, a.high / b.high}; }
    // b where a < b, else a: as x86's maximum but for a NaN and for zeros of
    // both signs, where x86 gives b (the loops compare neither).
    static Doubles max(Doubles a, Doubles b)
    {
        return Doubles{ops::pmax(a.low, b.low), ops::pmax(a.high, b.high)};
    }
    static Doubles abs_lanes(Doubles v) { return Doubles{magnitude(v.low), magnitude(v.high)}; }
    // The integer nearest to each lane, ties to even.
    static Doubles nearest_integer(Doubles v)
    {
        return Doubles{ops::nearest(v.low), ops::nearest(v.high)};
    }
    // Each lane's binade, 2^b for 2^b <= |v| < 2^(b+1), 0 for a subnormal v.
    static Doubles binade(Doubles v) { return Doubles{exponent_of(v.low), exponent_of(v.high)}; }

    // The operations with a product rounded once, or exact: each is
    // Product's scalar operation of the same name on every lane.
    //
    // Claim (product_error): in: p = a * f rounded, |a| <= 2^100, |f| < 1.
    // out: a * f - p, exact where |p| >= SplitProduct::kSmallestExact;
    // below, off by at most 2^-1071 (each of its seven roundings, exact
    // but for the subnormal grid, by 2^-1075 at most), which both of the
    // block's product tests leave room for (block_powers.h: the margin is 0
    // or less below kSmallestExact, and the small test's room is 2^-986).
    static Doubles product_error(Doubles a, Doubles f, Doubles p)
    {
        LNSERIES_FAST_CHECK(every_lane_below(a, 0x1p100) && every_lane_below(f, 1.0));
        return Doubles{split_error(a.low, f.low, p.low), split_error(a.high, f.high, p.high)};
    }
    // (binade - kSmallestExact) * per_binade (SplitProduct::margin).
    static Doubles margin(Doubles binade, double per_binade)
    {
        return mul(sub(binade, splat(Product::kSmallestExact)), splat(per_binade));
    }
    // d * scale + shift, rounded once, for a d * scale that is exact.
    static Doubles scaled_plus(Doubles d, Doubles scale, Doubles shift) { return add(mul(d, scale), shift); }
    // Claim (scaled_distance): in: d = a / divisor rounded, divisor a whole
    // number below 2^32 (a block's indices pass the last index, 2^31 - 1, by
    // three at most). out: SplitProduct::scaled_distance on every lane with
    // |high| < 2^51 (the others are refused by their high) and
    // |a| >= kSmallestExact; infinity on those with a smaller a, whose
    // remainder may round, so that no tie distance takes them. Why: as
    // SplitProduct's, whose argument holds for any such divisor: a - d *
    // divisor rounded is exact (Sterbenz), the split error is exact, and
    // the remainder, a multiple of ulp(d) below divisor * ulp(d) / 2, has
    // fewer than 53 bits.
    static Doubles scaled_distance(Doubles a, Doubles d, Doubles divisor, Doubles units, Doubles high, Doubles m)
    {
        LNSERIES_FAST_CHECK(every_lane_below(divisor, 0x1p32));
        return Doubles{distance(a.low, d.low, divisor.low, units.low, high.low, m.low),
                       distance(a.high, d.high, divisor.high, units.high, high.high, m.high)};
    }

    // Lane masks of comparisons, and of masks.
    static Mask less(Doubles a, Doubles b) { return Mask{a.low < b.low, a.high < b.high}; }
    static Mask greater(Doubles a, Doubles b) { return Mask{a.low > b.low, a.high > b.high}; }
    static Mask not_greater(Doubles a, Doubles b) { return Mask{~(a.low > b.low), ~(a.high > b.high)}; }
    static Mask nonzero(Doubles a) { return Mask{(a.low < 0.0) | (a.low > 0.0), (a.high < 0.0) | (a.high > 0.0)}; }
    static Mask both(Mask a, Mask b) { return Mask{a.low & b.low, a.high & b.high}; }
    static Mask either(Mask a, Mask b) { return Mask{a.low | b.low, a.high | b.high}; }
    static bool all_lanes(Mask m) { return ops::all_true(m.low & m.high); }
    static bool no_lane(Mask m) { return !ops::any_true(m.low | m.high); }

    // The sum of the lanes, for whole numbers below 2^51 in magnitude
    // (each partial sum exact).
    static double sum_of_whole(Doubles v)
    {
        const DoublePair pairs = v.low + v.high;
        return pairs[0] + pairs[1];
    }

    // 64-bit integer lanes.
    static Bits bits_of(Doubles v) { return Bits{bits(v.low), bits(v.high)}; }
    static Bits add_bits(Bits a, Bits b) { return Bits{a.low + b.low, a.high + b.high}; }
    static Bits sub_bits(Bits a, Bits b) { return Bits{a.low - b.low, a.high - b.high}; }
    static Bits and_bits(Bits a, Bits b) { return Bits{a.low & b.low, a.high & b.high}; }
    static Bits zero_bits() { return Bits{BitsPair{0, 0}, BitsPair{0, 0}}; }
    // Masks: a > b as signed integers; a == b.
    static Mask greater_bits(Bits a, Bits b) { return Mask{a.low > b.low, a.high > b.high}; }
    static Mask equal_bits(Bits a, Bits b) { return Mask{a.low == b.low, a.high == b.high}; }

    // The sum of the lanes, modulo 2^64.
    static std::uint64_t lane_sum(Bits v)
    {
        const BitsPair pairs = v.low + v.high;
        return static_cast<std::uint64_t>(pairs[0]) + static_cast<std::uint64_t>(pairs[1]);
    }

private:
    // For the checks: |v| < limit on every lane.
    static bool every_lane_below(Doubles v, double limit) { return all_lanes(less(abs_lanes(v), splat(limit))); }

    static BitsPair bits(DoublePair v) { return std::bit_cast<BitsPair>(v); }
    static DoublePair mask(BitsPair m) { return std::bit_cast<DoublePair>(m); }
    static DoublePair magnitude(DoublePair v)
    {
        return mask(bits(v) & BitsPair{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()});
    }
    static DoublePair exponent_of(DoublePair v)
    {
        constexpr std::int64_t kExponentMask = 0x7FF0000000000000;
        return mask(bits(v) & BitsPair{kExponentMask, kExponentMask});
    }

    // Veltkamp's split, as SplitProduct's: a high and a low half of at most
    // 26 bits each.
    static void split(DoublePair v, DoublePair& high, DoublePair& low)
    {
        const DoublePair c = SplitProduct::kSplitter * v;
        high = c - (c - v);
        low = v - high;
    }

    // a * f - p, as SplitProduct::error.
    static DoublePair split_error(DoublePair a, DoublePair f, DoublePair p)
    {
        DoublePair a_high, a_low, f_high, f_low;
        split(a, a_high, a_low);
        split(f, f_high, f_low);
        return (((a_high * f_high - p) + a_high * f_low) + a_low * f_high) + a_low * f_low;
    }

    static DoublePair distance(DoublePair a, DoublePair d, DoublePair divisor, DoublePair units, DoublePair high,
                               DoublePair m)
    {
        const DoublePair product = d * divisor;
        const DoublePair remainder = (a - product) - split_error(d, divisor, product);
        const DoublePair g = (high - m) * divisor + remainder * units;
        const BitsPair exact = magnitude(a) >= SplitProduct::kSmallestExact;
        const DoublePair infinity = {HUGE_VAL, HUGE_VAL};
        return mask((bits(g) & exact) | (bits(infinity) & ~exact));
    }
};

static_assert(Simd128::kBlockSize == 2 * Simd128::kVectorWidth);

} // namespace
} // namespace lnseries::fast::simd128
