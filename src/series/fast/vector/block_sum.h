// The running sum's state while blocks of terms go into it: its offset and
// span in general registers, its 1/u on every lane; the RunningSum holds it
// between.
//
// Invariant (room): each sum on the way stays in the binade
// (0 <= offset < span), as RunningSum::add's test after each term asks.
// Why: the magnitudes of the powers never grow and the indices do, so
// neither do those of the quotients (rounded monotonically) nor, while the
// units stay, those of the terms in units, t = d / u (scaled exactly).
// add_large takes a block when each step, the integer m nearest to t, and
// each partial sum of them is within bound = kBlockSize |m_0| of zero
// (rounded to nearest, the same way for both signs: |m_j| <= |m_0|), and the
// offset has that much room on both sides; bound stays for the blocks of add
// after it. The step of a term add takes is the integer m_j nearest to t'_j,
// t_j rounded to 1024ths, which is no half-integer there; and none is larger
// in magnitude than the m_r of add_large for an earlier term r:
// |m_j| > |m_r| would give |t_r| <= |m_r| + 1/2 <= |m_j| - 1/2 <=
// |t'_j| - 2^-10 <= |t_j| - 2^-11, against |t_j| <= |t_r|. So a block of add,
// after add_large took the bound, stays in the binade after each of its terms
// while offset - bound >= 0 and offset + bound < span:
// offset - bound < span - 2 bound (width), read as unsigned, tests both. A
// block after load has no bound yet (width 0).
// In context: doc/fast-loops.md, "How a block goes".
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "series/fast/debug_check.h"
#include "series/fast/magnitude.h"
#include "series/fast/running_sum.h"
#include "series/fast/vector/block.h"
#include "series/fast/vector/lane_ranges.h"

namespace lnseries::fast::vector {
namespace {

// The most terms gathered before they go into the sum, in whole blocks
// (BlockSum::kMaxGatheredBlocks; see BlockSum::steps_of).
constexpr std::uint32_t kMaxGatheredTerms = 2048;

// The tolerance e in the forms the block's tests take it. Held as numbers,
// not lanes: the loop keeps its registers for the chain and the blocks.
struct BlockTolerance {
    // What every quotient must exceed, in BlockSum::add_large.
    double each_lane;
    // What the last lane's quotient must exceed in BlockSum::accepts, or
    // kNoTolerance where the lane ranges test e themselves.
    double last_lane;
    // 1 for e == 0, else 0: what is tested is d + power_weight * a (see
    // tested_size).
    double power_weight;
};

// Claim (zero tolerance on lanes): in: a block's powers a and quotients
// d = a / k rounded, w = power_weight. out: a magnitude that is above e
// exactly when d is (e > 0), or when the extended term is (e == 0).
// Why (prose only): a * w is exact (w is 0 or 1) and has the sign of d (k > 0), so the one
// rounding of a * w + d gives |d| for w = 0 (d plus a zero) and, for
// w = 1, a magnitude at least |a|, above 0 exactly when a is not 0, as the
// extended term is (Claim zero tolerance in running_sum.h): where d
// underflows to 0, the power decides.
template <class Target>
typename Target::Doubles tested_size(const Block<Target>& b, double power_weight)
{
    return Target::abs_lanes(Target::scaled_plus(b.powers, Target::splat(power_weight), b.quotients));
}

template <class Target>
class BlockSum {
public:
    using Doubles = typename Target::Doubles;
    using Bits = typename Target::Bits;
    using Mask = typename Target::Mask;

    static constexpr int kBlockSize = block_size<Target>();
    // The most blocks gathered before they go into the sum (steps_of).
    static constexpr std::uint32_t kMaxGatheredBlocks = kMaxGatheredTerms / kBlockSize;

    explicit BlockSum(const RunningSum& s) { load(s); }

    void load(const RunningSum& s)
    {
        offset_ = s.offset();
        span_ = s.span();
        bound_ = 0;
        width_ = 0;
        inverse_ulp_ = Target::splat(s.inverse_ulp());
    }

    void store(RunningSum& s) const { s.move_to(offset_); }

    // The lanes aimed at the terms of x with tolerance e from the block of
    // the indices from first on (LaneRanges), and e in the forms the tests
    // take it. kOnlyChanging: the loop takes only terms that change the sum.
    template <bool kOnlyChanging>
    [[gnu::noinline]] BlockTolerance aim_ranges(double x, double e, std::uint32_t first)
    {
        const LaneRanges<kBlockSize> ranges(std::bool_constant<kOnlyChanging>{}, x, e, Target::first_lane(inverse_ulp_), first);
        lowest_accepted_ = Target::load_bits(ranges.lowest);
        widths_ = Target::load_bits(ranges.widths);
        lowest_sum_ = ranges.lowest_sum;
        return BlockTolerance{e, ranges.ranges_test_e ? kNoTolerance : e, e == 0.0 ? 1.0 : 0.0};
    }

    // Claim (add): RunningSum::add on every lane, in integers.
    // in: b a block, allowed (its terms are ones the loop may take at once).
    // out: true, the block's steps added to the offset, when allowed, when
    // each term is in its lane's range (set by aim_ranges), none near a tie
    // of the fixed-point form, the last one above the tolerance where tested,
    // and the block has room; false, with nothing changed, otherwise.
    // Why: d * 1/u is exact (a scaling by a power of two, or by 0 outside a
    // binade, of |d| <= 1, far from overflow: 1/u <= 2^951), so the one
    // rounding of scaled_plus rounds as add's product and sum do and gives
    // its bits of `shifted`. Less the bits of the shift and plus 2^50
    // (modulo 2^64), that is add's fixed + 2^50, here `biased`: add's
    // `small` is biased < 2^51, its `clear` the low 10 bits of biased not all
    // zero (2^50 is a multiple of 2^10: the low bits of the shift's bits tell
    // a tie), and its m is (biased >> 10) - 2^40.
    template <bool kOnlyChanging>
    bool add(const Block<Target>& b, bool allowed, const BlockTolerance& e)
    {
        Bits whole;
        const bool taken = accepts<kOnlyChanging>(b, e, whole);
        if (!has_room()) [[unlikely]] return false;
        if (!allowed) [[unlikely]] return false;
        if (!taken) [[unlikely]] return false;
        offset_ += steps_of(whole, 1);
        LNSERIES_FAST_CHECK(offset_ < span_);
        return true;
    }

    // The lane test of add alone: true when each term of b is in its lane's
    // range and none near a tie (and, where the loop takes terms that leave
    // the sum unchanged, above the tolerance: the last, the smallest,
    // decides), whole then the terms' whole 1024ths, less their lanes' lowest
    // values. kPowerTested false: e.power_weight is 0, and the tested size
    // is |d| itself (tested_size).
    template <bool kOnlyChanging, bool kPowerTested = true>
    bool accepts(const Block<Target>& b, const BlockTolerance& e, Bits& whole) const
    {
        const Bits bits = Target::bits_of(Target::scaled_plus(b.quotients, inverse_ulp_, Target::splat(RunningSum::kFixedShift)));
        // biased less the lane's lowest accepted value, moved by 2^63.
        const Bits placed = Target::sub_bits(bits, lowest_accepted_);
        const Mask outside = Target::greater_bits(placed, widths_);
        whole = Target::and_bits(placed, Target::splat_bits(~std::uint64_t{RunningSum::kFractionMask}));
        // A tie is a biased with no fraction (see add). The lowest values
        // are whole numbers of steps (LaneRanges), so placed has the fraction
        // of biased, and a tie is a placed equal to its whole 1024ths. A lane
        // that takes nothing is refused by its width, whatever its fraction.
        const Mask tie = Target::equal_bits(placed, whole);
        Mask refused = Target::either(outside, tie);
        // The last term is the smallest (see above): the others are above
        // the tolerance when it is.
        if constexpr (!kOnlyChanging) {
            const Doubles size = kPowerTested ? tested_size(b, e.power_weight) : Target::abs_lanes(b.quotients);
            refused = Target::either(refused, Target::not_greater(size, Target::splat(e.last_lane)));
        }
        return Target::no_lane(refused);
    }

    // Claim (room_for): in: most, the blocks the loop could take at once.
    // out: how many of them are certain to have room for add.
    // Why: with offset o, bound b > 0 and each block moving the offset by at
    // most b, the j-th after this one (from 0) starts within j b of o, and
    // has room when (j + 1) b <= o and o + (j + 1) b < span. With a bound of
    // 0 no later term moves the offset.
    std::uint32_t room_for(std::uint32_t most) const
    {
        if (most == 0 || !has_room()) return 0;
        if (bound_ == 0) return most;
        const std::uint64_t nearest_edge = std::min(offset_, span_ - 1 - offset_);
        // most * bound_ < 2^62, and nearest_edge < 2^52.
        if (nearest_edge >= most * bound_) return most;
        // Below most: the quotient in binary64 (exact operands), which may
        // round up to the next whole number.
        auto blocks = static_cast<std::uint32_t>(static_cast<double>(nearest_edge) / static_cast<double>(bound_));
        if (blocks * bound_ > nearest_edge) --blocks;
        LNSERIES_FAST_CHECK(blocks < most && blocks * bound_ <= nearest_edge && (blocks + 1) * bound_ > nearest_edge);
        return blocks;
    }

    // The whole 1024ths of blocks the lane test took, added up lane by lane:
    // the blocks then go into the sum all at once, by add_gathered.
    void gather(Bits whole) { gathered_ = Target::add_bits(gathered_, whole); }

    // in: blocks, the number gathered since the last call (at most
    // kMaxGatheredBlocks, each certain to have room by room_for).
    // out: their steps added to the offset, which stays inside the binade.
    void add_gathered(std::uint32_t blocks)
    {
        if (blocks == 0) return;
        LNSERIES_FAST_CHECK(blocks <= kMaxGatheredBlocks);
        offset_ += steps_of(gathered_, blocks);
        LNSERIES_FAST_CHECK(offset_ < span_);
        gathered_ = Target::zero_bits();
    }

    // Claim (add_large): the same with RunningSum's test for large terms
    // (add_large with the target's Product::scaled_distance: the fused one
    // holds for any term below 2^51 units, the split one refuses the powers
    // below its kSmallestExact) on each of them in turn instead of the fixed-point
    // form: for the terms near a tie of that form, and those too large for
    // it, with the near-tie rule's both sides (RunningSum::near_tie_steps):
    // a block its test refuses tries add_on_half_points, which takes the
    // lanes on a half point too. Takes the bound from the first term.
    template <bool kOnlyChanging>
    bool add_large(const Block<Target>& b, const BlockTolerance& e, bool allowed)
    {
        const Doubles high = Target::mul(b.quotients, inverse_ulp_);
        // The integer nearest to high, ties to even: what adding and taking
        // off RunningSum::kRoundingShift gives for |high| < 2^51.
        // Target::kLargestHigh, no more than RunningSum's, keeps the sum of
        // a block's m exact (kBlockSize of them below 2^53).
        const Doubles m = Target::nearest_integer(high);
        const Doubles g = Target::scaled_distance(b.powers, b.quotients, b.divisors, inverse_ulp_, high, m);
        const Doubles tie = Target::mul(Target::splat(RunningSum::kTieDistance), b.divisors);
        const Doubles largest = Target::splat(Target::kLargestHigh);
        const Mask clear = Target::either(Target::less(Target::abs_lanes(g), tie), clear_of_tie(high, g, b.divisors));
        Mask taken = Target::both(Target::less(Target::abs_lanes(high), largest), clear);
        if constexpr (kOnlyChanging) taken = Target::both(taken, Target::nonzero(m));
        taken = Target::both(taken, Target::greater(tested_size(b, e.power_weight), Target::splat(e.each_lane)));
        if (!allowed) return false;
        if (!Target::all_lanes(taken)) [[unlikely]]
            return add_on_half_points<kOnlyChanging>(b, e, m, g, high);
        // |m_0| < kLargestHigh, a whole number: the bound (below 2^53) and
        // the width are exact.
        bound_ = kBlockSize * static_cast<std::uint64_t>(Target::first_lane(Target::abs_lanes(m)));
        width_ = span_ > 2 * bound_ ? span_ - 2 * bound_ : 0;
        if (!has_room()) return false;
        // The block's m added up: whole numbers, |m| < kLargestHigh, so each
        // sum is exact and so is the conversion.
        offset_ += static_cast<std::uint64_t>(static_cast<std::int64_t>(Target::sum_of_whole(m)));
        LNSERIES_FAST_CHECK(offset_ < span_);
        return true;
    }

private:
    // The near-tie rule's tie side (RunningSum::near_tie_steps) on every
    // lane: a term below kNearTieLargest whose |g| - k / 2 is within
    // (kHalfGrid - kTieBand) k of zero lands on the half point, and its
    // step goes to the even significand. No lane is on both sides.
    static Mask on_half_point(Doubles high, Doubles g, Doubles divisors)
    {
        const Doubles from_half = Target::sub(Target::abs_lanes(g), Target::mul(Target::splat(0.5), divisors));
        const Doubles band = Target::mul(Target::splat(RunningSum::kHalfGrid - RunningSum::kTieBand), divisors);
        return Target::both(Target::less(Target::abs_lanes(high), Target::splat(RunningSum::kNearTieLargest)),
                            Target::less(Target::abs_lanes(from_half), band));
    }

    // Claim (half points on lanes): in: a block allowed but refused by
    // add_large's test, m, g and high as there. out: as add_large, with the
    // lanes on a half point (on_half_point) taken too. Why: lane by lane, in
    // order, the step of a lane on a half point is RunningSum::steps_on_half
    // from the offset before it (the parity of the sum as the scalar rule
    // reads it), else m: the scalar steps' decision with the same binary64 operations
    // (Claim near tie). A step on a half point is |m| + 1 at most, below
    // kNearTieLargest + 1; the bound is the largest |step| of the block
    // times kBlockSize, no larger than add_large's bound could be, and it
    // covers every partial sum of the block, and the steps of the blocks
    // after it as add_large's does (none is above |m_0|).
    template <bool kOnlyChanging>
    [[gnu::noinline]] bool add_on_half_points(const Block<Target>& b, const BlockTolerance& e, Doubles m, Doubles g,
                                              Doubles high)
    {
        const Doubles divisors = b.divisors;
        // A loop that takes only terms that change the sum leaves a lane on
        // a half point whose step could be 0 (|m| <= 1) to the steps.
        Mask on_half = on_half_point(high, g, divisors);
        if constexpr (kOnlyChanging) on_half = Target::both(on_half, Target::greater(Target::abs_lanes(m), Target::splat(1.0)));
        const Doubles tie = Target::mul(Target::splat(RunningSum::kTieDistance), divisors);
        const Mask clear = Target::either(Target::less(Target::abs_lanes(g), tie), clear_of_tie(high, g, divisors));
        Mask taken = Target::both(Target::less(Target::abs_lanes(high), Target::splat(Target::kLargestHigh)),
                                  Target::either(clear, on_half));
        if constexpr (kOnlyChanging) taken = Target::both(taken, Target::nonzero(m));
        taken = Target::both(taken, Target::greater(tested_size(b, e.power_weight), Target::splat(e.each_lane)));
        if (!Target::all_lanes(taken)) return false;
        alignas(64) double ms[kBlockSize], gs[kBlockSize], highs[kBlockSize], ks[kBlockSize];
        Target::store(ms, m);
        Target::store(gs, g);
        Target::store(highs, high);
        Target::store(ks, divisors);
        std::int64_t steps[kBlockSize];
        std::uint64_t largest = 0;
        std::uint64_t at = offset_;
        for (int j = 0; j < kBlockSize; ++j) {
            const double from_half = magnitude(gs[j]) - 0.5 * ks[j];
            const bool half = magnitude(highs[j]) < RunningSum::kNearTieLargest &&
                              magnitude(from_half) < (RunningSum::kHalfGrid - RunningSum::kTieBand) * ks[j];
            steps[j] = static_cast<std::int64_t>(half ? RunningSum::steps_on_half(at, ms[j], gs[j]) : ms[j]);
            at += static_cast<std::uint64_t>(steps[j]);
            largest = std::max(largest, static_cast<std::uint64_t>(steps[j] < 0 ? -steps[j] : steps[j]));
        }
        largest = std::max(largest, static_cast<std::uint64_t>(magnitude(ms[0])));
        bound_ = kBlockSize * largest;
        width_ = span_ > 2 * bound_ ? span_ - 2 * bound_ : 0;
        if (!has_room()) return false;
        offset_ = at;
        LNSERIES_FAST_CHECK(offset_ < span_);
        return true;
    }

    // The near-tie rule's clear side (RunningSum::near_tie_steps) on every
    // lane: a term below kNearTieLargest whose |g| - k / 2 (exact near the
    // half point, and far below the bound elsewhere) is below
    // -(kHalfGrid + kTieBand) k takes m, though add_large's test leaves it.
    static Mask clear_of_tie(Doubles high, Doubles g, Doubles divisors)
    {
        const Doubles from_half = Target::sub(Target::abs_lanes(g), Target::mul(Target::splat(0.5), divisors));
        const Doubles bound = Target::mul(Target::splat(-(RunningSum::kHalfGrid + RunningSum::kTieBand)), divisors);
        return Target::both(Target::less(Target::abs_lanes(high), Target::splat(RunningSum::kNearTieLargest)),
                            Target::less(from_half, bound));
    }

    // Claim (steps_of): in: whole, the sum lane by lane of the whole 1024ths
    // of blocks blocks (at most kMaxGatheredBlocks). out: the steps of those
    // blocks, exactly. Why: each lane's whole 1024ths are its accepted value
    // less its lowest, below 2^51 (kLaneSpan), plus 2^63; the 2^63 of the
    // block's lanes cancel modulo 2^64 (kBlockSize even), and with the lowest
    // values (below 2^51 a lane) a block comes to less than kBlockSize *
    // 2^52, a whole number of 1024ths. The sum of at most kMaxGatheredBlocks
    // of them is thus below 2^64 (asserted below), exact, and so is its
    // shift.
    std::uint64_t steps_of(Bits whole, std::uint32_t blocks) const
    {
        return ((Target::lane_sum(whole) + blocks * lowest_sum_) >> RunningSum::kFractionBits) -
               blocks * (kBlockSize * LaneRanges<kBlockSize>::kZeroSteps);
    }

    static constexpr std::uint64_t kLaneSpan = 2 * RunningSum::kFixedLimit;
    static_assert(kMaxGatheredBlocks <= std::numeric_limits<std::uint64_t>::max() / (kBlockSize * 2 * kLaneSpan));
    static_assert(Target::kLargestHigh <= RunningSum::kLargestHigh && kBlockSize * Target::kLargestHigh <= 0x1p53);

    // Room for a block after the one the bound was taken from (see above).
    bool has_room() const { return offset_ - bound_ < width_; }

    std::uint64_t offset_;
    std::uint64_t span_;
    std::uint64_t bound_;
    std::uint64_t width_;
    Doubles inverse_ulp_;
    Bits lowest_accepted_;
    Bits widths_;
    std::uint64_t lowest_sum_ = 0;
    Bits gathered_ = Target::zero_bits();
};

} // namespace
} // namespace lnseries::fast::vector
