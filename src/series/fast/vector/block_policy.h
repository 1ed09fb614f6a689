// What the block loop (block_loop.h) asks of a policy, as a concept: the
// walk (walk_blocks.h) and the tolerance loop (tolerance_blocks.h) are its
// two. Each is checked against it for each target where the target's loops
// are built (entry_points.h), and run_blocks takes only policies that
// satisfy it.
// In context: doc/fast-loops.md, "Adding a target".
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "series/fast/running_sum.h"
#include "series/fast/vector/block.h"

namespace lnseries::fast::vector {
namespace {

template <class P, class Target>
concept BlockPolicy =
    // Whether the loop takes only terms that change the sum (blocks above
    // the tolerance watched, each changing it), or those that leave it as it
    // is too: a template parameter of every step of the sum that tests it.
    std::same_as<decltype(P::kOnlyChanging), const bool> && requires { typename std::bool_constant<P::kOnlyChanging>; } &&
    requires(P policy, const P& watched, Block<Target> b, std::uint32_t k) {
        // The sum the loop adds to, stored and loaded around take_by_steps.
        { policy.sum() } -> std::same_as<RunningSum&>;
        // The tolerance the terms must exceed now.
        { watched.e() } -> std::same_as<double>;
        // Budget rule: the blocks from index k on that come before the stop.
        { watched.blocks_before_stop(k) } -> std::same_as<std::uint32_t>;
        // Whether the block from index k on may go at once.
        { watched.may_take(k) } -> std::same_as<bool>;
        // After blocks added at once.
        { policy.after_added(k) } -> std::same_as<void>;
        // The block from k on one term at a time: true when the loop ends.
        { policy.take_by_steps(b, k) } -> std::same_as<bool>;
    };

} // namespace
} // namespace lnseries::fast::vector
