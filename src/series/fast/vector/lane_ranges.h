// The ranges of the lanes of BlockSum: which fixed-point values of a term
// each lane of a block takes, for the walk of x with a tolerance e and the
// sum as loaded.
// In context: doc/fast-loops.md, "How a block goes".
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "series/fast/debug_check.h"
#include "series/fast/running_sum.h"
#include "series/fast/vector/block.h"

namespace lnseries::fast::vector {
namespace {

// Claim (lane ranges): in 1024ths, fixed = biased - 2^50 = 1024 t' + 512 for
// the term t' = t rounded to 1024ths (|t - t'| <= 2^-11). With L = e / u, a
// lane whose term has the sum's sign (t > 0) is taken from
// fixed >= floor(1024 L) + kAboveTolerance (514), which gives
// t >= (fixed - 512.5) / 1024 > L, and from fixed >= 1024 (m >= 1), up to
// 2^50 - 1 (|t| < 2^40); a lane of the other sign from
// fixed <= kBelowTolerance - ceil(1024 L) (510: t < -L) and fixed <= -1
// (m <= -1), down to -2^50. Each lowest value is rounded up to a whole number
// of steps (fewer terms taken, the same ones added), so that less it the
// steps keep whole 1024ths and a tie no fraction (see BlockSum::accepts).
// For L below kLargestTolerance (2^39) that lowest value stays below 2^50,
// inside the range; from there on no lane takes anything (the few terms of
// the fixed-point form above L go to add_large).
// Which sign a lane's term has follows from x and the lane's place (the
// powers of x > 0 alternate, positive at odd indices; those of x < 0 are all
// negative) and the sum's sign; a lane whose term turns out otherwise is
// only refused. So is every lane when L is so large that none of these terms
// can be above it, or outside a binade.
//
// A loop that takes terms that leave the sum as it is too (not
// kOnlyChanging: the tolerance loops) is served by the same ranges when
// L >= 1/2, as each term above L then changes the sum anyway. Below, each
// lane takes the whole range of the fixed-point form (-2^50 <= fixed < 2^50,
// as RunningSum::add), and the tolerance is left to the lane test
// (ranges_test_e false). Lanes is the block's size.
template <int Lanes>
struct LaneRanges {
    // The steps of a lane whose value is its lowest: fixed = -2^50.
    static constexpr std::uint64_t kZeroSteps = RunningSum::kFixedLimit >> RunningSum::kFractionBits;
    // The fixed-point values of one unit of the sum.
    static constexpr std::int64_t kUnit = std::int64_t{1} << RunningSum::kFractionBits;
    // A lane towards the sum takes fixed >= floor(1024 L) + kAboveTolerance,
    // one away from it fixed <= kBelowTolerance - ceil(1024 L): then t > L,
    // or t < -L (Claim lane ranges; tools/check-fast-loop-bounds checks both).
    static constexpr std::int64_t kAboveTolerance = 514;
    static constexpr std::int64_t kBelowTolerance = 510;
    // The tolerance L, in units, from which the lanes take nothing.
    static constexpr double kLargestTolerance = 0x1p39;

    // inverse_ulp: the sum's 1/u, signed (0 outside a binade); first: the
    // index of the first lane of each block; kOnlyChanging: the loop takes
    // only terms that change the sum.
    template <bool kOnlyChanging>
    LaneRanges(std::bool_constant<kOnlyChanging>, double x, double e, double inverse_ulp, std::uint32_t first)
    {
        constexpr std::int64_t kHalfRange = RunningSum::kFixedLimit;
        const double scaled = std::fmax(e, 0.0) * std::fabs(inverse_ulp);
        const bool empty = inverse_ulp == 0.0 || !(scaled < kLargestTolerance);
        const bool whole_range = !empty && !kOnlyChanging && scaled < 0.5;
        const auto l = static_cast<std::int64_t>(std::floor(kUnit * scaled));
        const auto l_up = static_cast<std::int64_t>(std::ceil(kUnit * scaled));
        ranges_test_e = !whole_range;
        for (int j = 0; j < Lanes; ++j) {
            if (empty) {
                // Only a NaN would be taken: shifted never is one.
                lowest[j] = kNaNBits + kSignBit;
                widths[j] = kSignBit;
                continue;
            }
            const bool power_positive = x > 0.0 && (first + j) % 2 == 1;
            const bool towards_sum = power_positive == (inverse_ulp > 0.0);
            std::int64_t low, high;
            if (whole_range) {
                low = -kHalfRange;
                high = kHalfRange - 1;
            } else if (towards_sum) {
                const std::int64_t least = std::max<std::int64_t>(kUnit, l + kAboveTolerance);
                low = (least + kUnit - 1) / kUnit * kUnit;
                high = kHalfRange - 1;
            } else {
                low = -kHalfRange;
                high = std::min<std::int64_t>(-1, kBelowTolerance - l_up);
            }
            LNSERIES_FAST_CHECK(-kHalfRange <= low && high < kHalfRange);
            const std::uint64_t low_biased = static_cast<std::uint64_t>(low + kHalfRange);
            const std::uint64_t high_biased = static_cast<std::uint64_t>(high + kHalfRange);
            lowest[j] = kBiasedShiftBits + low_biased - kSignBit;
            widths[j] = (high_biased - low_biased) ^ kSignBit;
            lowest_sum += low_biased;
        }
    }

    // Each lane's lowest accepted biased value, in the bits of scaled_plus,
    // less 2^63; each lane's width, highest less lowest, less 2^63: so the
    // signed comparison of BlockSum::accepts tests the unsigned range.
    alignas(64) std::uint64_t lowest[Lanes];
    alignas(64) std::uint64_t widths[Lanes];
    // The lanes' lowest values added up (BlockSum::steps_of).
    std::uint64_t lowest_sum = 0;
    // True when the ranges take only terms above e.
    bool ranges_test_e;

private:
    static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kBiasedShiftBits = RunningSum::kFixedShiftBits - RunningSum::kFixedLimit;
    // The bits of a NaN, which no term in units is.
    static constexpr std::uint64_t kNaNBits = 0x7FF8000000000001;
};

} // namespace
} // namespace lnseries::fast::vector
