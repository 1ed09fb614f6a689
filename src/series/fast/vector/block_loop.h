// The loop of the blocks (run_blocks), written once for the walk of the
// N-term sum and the tolerance loops: the policy (block_policy.h) says what
// ends the loop and takes the terms of a block that cannot go at once. The
// blocks in flight, the inner loop and its budget, and why the loop is
// written as it is: doc/fast-loops.md, "How a block goes" and "The shape
// of the loop".
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "extended/processor.h"
#include "series/fast/vector/block.h"
#include "series/fast/vector/block_policy.h"
#include "series/fast/vector/block_powers.h"
#include "series/fast/vector/block_sum.h"
#include "series/fast/vector/lane_target.h"

namespace lnseries::fast::vector {
namespace {

// Whether the inner loop is built once for each test of the products and,
// in the tolerance loops, for a zero tolerance (whose lane test reads the
// powers too) and for any other: each choice holds for the whole inner
// loop. On 32-bit x86, with eight vector registers, the choice and the
// power's weight tested at every block took registers and loads that the
// loop spilled to the frame. With sixteen registers the x86-64 loops keep
// them, and built per choice they measured a few percent slower on some
// rows of the benchmark (one more store a block in the walk). In
// WebAssembly, where a block takes two registers for each of its vectors,
// the browser's compiler spilled the same way in the tolerance loops: per
// choice they ran in little more than half the time; the walk (no
// tolerance to test) measured no faster so, and keeps the one loop.
// kOnlyChanging: the loop is the walk's.
template <bool kOnlyChanging>
constexpr bool inner_loop_per_choice()
{
#if defined(LNSERIES_X86) && !defined(LNSERIES_X86_64)
    return true;
#elif defined(LNSERIES_WASM)
    return !kOnlyChanging;
#else
    return false;
#endif
}

// The loop of policy from the block of the indices from first on, whose
// first power is a, with the sum the policy holds; it ends where the policy
// ends it, with the policy's state.
template <LaneTarget Target, BlockPolicy<Target> Policy>
void run_blocks(Policy& policy, double x, double a, std::uint32_t first)
{
    constexpr bool kOnlyChanging = Policy::kOnlyChanging;
    using Pending = typename BlockPowers<Target>::Pending;
    const BlockPowers<Target> powers(x);
    BlockSum<Target> sum(policy.sum());
    // The parity of the first lane's index is the same in every block.
    BlockTolerance e = sum.template aim_ranges<kOnlyChanging>(x, policy.e(), first);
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
        // The inner loop; small_products is the test of the products, a
        // bool, or a std::bool_constant where the loop is built per choice
        // (inner_loop_per_choice); power_tested is false where the tolerance is
        // not zero and the lane test need not read the powers.
        const auto inner = [&](auto small_products, auto power_tested) __attribute__((always_inline)) {
            for (;;) {
                after = Pending{held.steps(powers.factor())};
                powers.multiply(pending, next);
                formed = powers.products_exact(pending, next, small_products);
                if (!formed) [[unlikely]] break;
                if (taken == budget) [[unlikely]] break;
                typename Target::Bits whole;
                refused = !sum.template accepts<kOnlyChanging, decltype(power_tested)::value>(block, e, whole);
                if (refused) [[unlikely]] break;
                sum.gather(whole);
                ++taken;
                block.powers = next.powers;
                block.quotients = quotients_of(next);
                next.divisors = next_divisors(next);
                pending = after;
            }
        };
        if constexpr (!inner_loop_per_choice<kOnlyChanging>()) {
            inner(small, std::true_type{});
        } else if (!kOnlyChanging && e.power_weight != 0.0) {
            if (small)
                inner(std::true_type{}, std::true_type{});
            else
                inner(std::false_type{}, std::true_type{});
        } else if (small) {
            inner(std::true_type{}, std::false_type{});
        } else {
            inner(std::false_type{}, std::false_type{});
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
            e = sum.template aim_ranges<kOnlyChanging>(x, policy.e(), i);
        }
        block = next;
        next.divisors = next_divisors(block);
        pending = after;
        i += block_size<Target>();
    }
}

} // namespace
} // namespace lnseries::fast::vector
