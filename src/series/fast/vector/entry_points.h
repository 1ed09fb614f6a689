// The vector loops' two entry points for a target L, which each target's
// file of loops instantiates (avx2_fma_loops.cpp, simd128_loops.cpp): the
// walk of the N-term sum from the first term, and a tolerance loop from a
// state. Inlined into those files' functions, and the state taken by
// reference, so that they are built as if written there.
#pragma once

#include <cstdint>

#include "extended/numeric_fault.h"
#include "series/fast/vector/block_loop.h"
#include "series/fast/vector/tolerance_blocks.h"
#include "series/fast/vector/walk_blocks.h"
#include "series/term_index.h"

namespace lnseries::fast::vector {
namespace {

// The walk from the first term: the sum 0, the power x.
template <class L>
[[gnu::always_inline]] inline void walk_from_first_term(NTermWalk& walk, double x, std::int32_t n, double e,
                                                        double reduced_e)
{
    WalkBlocks<L> policy(walk, x, n, 0.0, e, reduced_e);
    run_blocks<L>(policy, x, x, 1);
}

template <class L>
[[gnu::always_inline]] inline ToleranceState tolerance_from(double x, double e, const ToleranceState& st)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    ToleranceBlocks<L> policy(x, e, st.sum);
    run_blocks<L>(policy, x, st.a, static_cast<std::uint32_t>(st.k)); // st.k >= 1
    return policy.end_state();
}

} // namespace
} // namespace lnseries::fast::vector
