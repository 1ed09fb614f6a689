// The tolerance loop as a policy of the block loop (block_loop.h): what ends
// it, how many blocks it may take at once, and its terms one at a time where
// a block cannot go at once.
#pragma once

#include <algorithm>
#include <cstdint>

#include "series/fast/one_term_steps.h"
#include "series/fast/vector/block.h"
#include "series/fast/vector/block_powers.h"
#include "series/term_index.h"

namespace lnseries::fast::vector {
namespace {

template <class Target>
class ToleranceBlocks {
public:
    // The loop takes terms that leave the sum as it is too.
    static constexpr bool kOnlyChanging = false;

    // The tolerance loop of x with tolerance e from the sum s, stopped
    // before index stop (at most 2^31: past the last index the loop raises
    // its fault before it gets there).
    ToleranceBlocks(double x, double e, double s, std::uint32_t stop) : powers_(x), x_(x), e_(e), sum_(s), stop_(stop)
    {
    }

    RunningSum& sum() { return sum_; }

    double e() const { return e_; }

    // Budget rule: the blocks from index k on with no check of the index
    // due among their terms, before the stop.
    std::uint32_t blocks_before_stop(std::uint32_t k) const
    {
        return may_take(k) ? std::min(kIndexCheckMask - (k & kIndexCheckMask), stop_ - k) / block_size<Target>() : 0;
    }

    // Whether the block from index k on has no check of the index due
    // among its terms, nor the stop.
    bool may_take(std::uint32_t k) const
    {
        return (k & kIndexCheckMask) <= kIndexCheckMask - block_size<Target>() && stop_ - k >= block_size<Target>();
    }

    void after_added(std::uint32_t) {}

    // The terms of b from k on, one at a time, the sum stored: true when the
    // loop ends or stops before one of them, its state then in end_state().
    [[gnu::noinline, gnu::cold]] bool take_by_steps(Block<Target> b, std::uint32_t k)
    {
        const BlockArrays<Target> t(b);
        for (int j = 0; j < block_size<Target>(); ++j) {
            if (k == stop_ ||
                !tolerance_step<Product>(sum_, k, t.quotient[j], t.power[j], t.divisor[j], powers_.step(), x_, e_)) {
                end_ = ToleranceState{sum_.value(), t.power[j], static_cast<std::int32_t>(k)};
                return true;
            }
        }
        return false;
    }

    const ToleranceState& end_state() const { return end_; }

private:
    using Product = typename Target::Product;

    const BlockPowers<Target> powers_;
    double x_;
    double e_;
    RunningSum sum_;
    std::uint32_t stop_;
    ToleranceState end_{};
};

} // namespace
} // namespace lnseries::fast::vector
