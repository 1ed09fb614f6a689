// The walk of the N-term sum as a policy of the block loop (block_loop.h):
// what ends it, how many blocks it may take at once, and its terms one at a
// time where a block cannot go at once.
#pragma once

#include <cstdint>

#include "series/fast/one_term_steps.h"
#include "series/fast/vector/block.h"
#include "series/fast/vector/block_powers.h"

namespace lnseries::fast::vector {
namespace {

template <class Target>
class WalkBlocks {
public:
    // The walk takes only terms that change s1 at once: blocks above the
    // tolerance watched, each changing s1, none of them term n, have
    // nothing for the watch or the early end to see.
    static constexpr bool kOnlyChanging = true;

    // The walk of x taken on from where it stopped (walk_start() before its
    // first term) to term n, watching the tolerances e and reduced_e; it
    // ends there, or settled before.
    WalkBlocks(NTermWalk& walk, double x, std::int32_t n, double e, double reduced_e)
        : walk_(walk), powers_(x), s1_(walk.resume.sum), end_(x, walk.last_unchanged), watch_(walk, e, reduced_e),
          n_(n)
    {
    }

    RunningSum& sum() { return s1_; }

    // The tolerance of the end not yet found (kNoTolerance once both are).
    double e() const { return watch_.e(); }

    // Budget rule: the blocks from term i on that leave out term n.
    std::uint32_t blocks_before_stop(std::uint32_t i) const
    {
        return may_take(i) ? (static_cast<std::uint32_t>(n_) - i) / block_size<Target>() : 0;
    }

    // Whether the block from term i on leaves out term n.
    bool may_take(std::uint32_t i) const { return static_cast<std::int64_t>(n_) - i >= block_size<Target>(); }

    // After blocks added at once, each of whose terms changed s1.
    void after_added(std::uint32_t blocks)
    {
        if (blocks != 0) end_.after_changes();
    }

    // The terms of b, from i on, one at a time, s1 stored: true when the
    // walk ends with one of them.
    [[gnu::noinline, gnu::cold]] bool take_by_steps(Block<Target> b, std::uint32_t i)
    {
        const BlockArrays<Target> t(b);
        for (int j = 0; j < block_size<Target>(); ++j) {
            const auto k = static_cast<std::int32_t>(i + j);
            if (walk_step<Product>(s1_, end_, watch_, t.quotient[j], t.power[j], k, t.divisor[j], n_)) {
                end_walk(walk_, s1_, powers_.step(), t.power[j], k, end_);
                return true;
            }
        }
        return false;
    }

private:
    using Product = typename Target::Product;

    NTermWalk& walk_;
    const BlockPowers<Target> powers_;
    RunningSum s1_;
    EarlyEnd end_;
    ToleranceWatch watch_;
    std::int32_t n_;
};

} // namespace
} // namespace lnseries::fast::vector
