// The vector loops' entry points for a target, which each target's file of
// loops instantiates (avx2_fma_loops.cpp, simd128_loops.cpp): the walk of
// the N-term sum taken on from where it stopped, and a tolerance loop from a
// state to a last index. Inlined into those files' functions, and the state
// taken by reference, so that they are built as if written there.
#pragma once

#include <cstdint>

#include "extended/numeric_fault.h"
#include "series/fast/vector/block_loop.h"
#include "series/fast/vector/tolerance_blocks.h"
#include "series/fast/vector/walk_blocks.h"
#include "series/term_index.h"

namespace lnseries::fast::vector {
namespace {

// The walk from where it stopped (walk.resume.k <= last), to term last.
template <class Target>
[[gnu::always_inline]] inline void resume_walk(NTermWalk& walk, double x, std::int32_t last, double e,
                                               double reduced_e)
{
    const double a = walk.resume.a;
    const auto k = static_cast<std::uint32_t>(walk.resume.k);
    WalkBlocks<Target> policy(walk, x, last, e, reduced_e);
    run_blocks<Target>(policy, x, a, k);
}

// The tolerance loop from st (st.k >= 1), stopped after index last.
template <class Target>
[[gnu::always_inline]] inline ToleranceState tolerance_to(double x, double e, const ToleranceState& st,
                                                          std::int32_t last)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    ToleranceBlocks<Target> policy(x, e, st.sum, static_cast<std::uint32_t>(last) + 1);
    run_blocks<Target>(policy, x, st.a, static_cast<std::uint32_t>(st.k));
    return policy.end_state();
}

} // namespace
} // namespace lnseries::fast::vector
