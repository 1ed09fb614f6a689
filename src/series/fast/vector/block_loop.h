// The loop of the blocks, for the walk of the N-term sum and the tolerance
// loops alike: the policy (walk_blocks.h, tolerance_blocks.h) says what ends
// the loop and takes the terms of a block that cannot go at once.
//
// The blocks in flight, each a step of the loop further on: block, whose
// sum is next (its quotients were formed a step ago); next, whose powers the
// chain gave a step ago (pending), which is tested and divided now; and the
// chain itself, which gives the powers of the block after next (after) now.
// So no step waits for the one before it: the sum waits for a division begun
// a step earlier, the test and the division for products made a step
// earlier, and only the chain of multiplications runs from step to step.
// Forming a power or a quotient has no effect beyond its value, so those of
// terms the loop does not reach are only work thrown away. The blocks are
// variables of the loop, and its steps are written out in it: the compiler
// keeps a block in memory once a function takes it by reference, or an
// object of them all.
//
// The blocks that go at once are taken by an inner loop with no call in it
// (around a call the compiler would keep the chain in memory), the chain's
// last power held in a register (ChainRegister); it leaves at the first
// block whose powers or sum need more, which the outer loop sees to, and
// goes on. The inner loop keeps to a budget of blocks set as it starts: as
// many as have room in the sum's binade for certain (BlockSum::room_for) and
// come before the policy's next stop (term n for the walk, the index check
// for the tolerance loops), so that it tests neither for each block. It
// gathers their steps on the lanes and adds them to the sum as it leaves
// (BlockSum::add_gathered), and it tests the products with one of the tests
// of BlockPowers::products_exact, the one for small products once the powers
// are small; the outer loop tries the other. Inside it, next is divided at
// the end of the step, as it becomes block, and block keeps only its powers
// and quotients: its divisors, a block below next's, are set again as the
// loop leaves. So no step copies a whole block into another, which went
// through the frame where registers ran short.
#pragma once

#include <algorithm>
#include <cstdint>

#include "series/fast/vector/block.h"
#include "series/fast/vector/block_powers.h"
#include "series/fast/vector/block_sum.h"

namespace lnseries::fast::vector {
namespace {

// The loop of policy from the block of the indices from first on, whose
// first power is a, with the sum the policy holds; it ends where the policy
// ends it, with the policy's state.
template <class Target, class Policy>
void run_blocks(Policy& policy, double x, double a, std::uint32_t first)
{
    constexpr bool kOnlyChanging = Policy::kOnlyChanging;
    using Pending = typename BlockPowers<Target>::Pending;
    const BlockPowers<Target> powers(x);
    BlockSum<Target> sum(policy.sum());
    // The parity of the first lane's index is the same in every block.
    BlockTolerance e = sum.aim_ranges(x, policy.e(), first, kOnlyChanging);
    const BlockWithLast<Target> start = powers.start(first, a);
    Block<Target> block = start.block;
    typename Target::Chain::Last last = Target::Chain::hold(start.last);
    Block<Target> next;
    next.divisors = next_divisors(block);
    Pending pending = powers.chain_from(last);
    for (std::uint32_t i = first;;) {
        Pending after;
        bool formed;
        const std::uint32_t budget = sum.room_for(std::min(policy.blocks_before_stop(i), BlockSum<Target>::kMaxGatheredBlocks));
        std::uint32_t taken = 0;
        const bool small = BlockPowers<Target>::small_from(last);
        bool refused = false;
        typename Target::Chain::ChainRegister held(last);
        for (;;) {
            after = Pending{held.steps(powers.factor())};
            powers.multiply(pending, next);
            formed = powers.products_exact(pending, next, small);
            if (!formed) [[unlikely]] break;
            if (taken == budget) [[unlikely]] break;
            typename Target::Bits whole;
            refused = !sum.template accepts<kOnlyChanging>(block, e, whole);
            if (refused) [[unlikely]] break;
            sum.gather(whole);
            ++taken;
            block.powers = next.powers;
            block.quotients = quotients_of(next);
            next.divisors = next_divisors(next);
            pending = after;
        }
        next.quotients = quotients_of(next);
        block.divisors = divisors_before(next);
        last = held.release();
        sum.add_gathered(taken);
        i += taken * block_size<Target>();
        policy.after_added(taken);
        if (!formed && !powers.products_exact(pending, next, !small)) {
            const BlockWithLast<Target> f = powers.powers_by_steps(pending, next);
            next = f.block;
            last = Target::Chain::hold(f.last);
            after = powers.chain_from(last);
        }
        const bool allowed = policy.may_take(i);
        // A block the lane test refused goes to add_large at once.
        if ((!refused && sum.template add<kOnlyChanging>(block, allowed, e)) ||
            sum.template add_large<kOnlyChanging>(block, e, allowed)) {
            policy.after_added(1);
        } else {
            sum.store(policy.sum());
            if (policy.take_by_steps(block, i)) return;
            // The one resynchronisation after the terms taken one at a
            // time: the sum, and the tolerance, which the policy may have
            // moved on.
            sum.load(policy.sum());
            e = sum.aim_ranges(x, policy.e(), i, kOnlyChanging);
        }
        block = next;
        next.divisors = next_divisors(block);
        pending = after;
        i += block_size<Target>();
    }
}

} // namespace
} // namespace lnseries::fast::vector
