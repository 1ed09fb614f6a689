// The vector loops' entry points for a target, which each target's file of
// loops instantiates as its entry of the table of forms (vector_form): the
// walk of the N-term sum taken on from where it stopped, and a tolerance
// loop from a state to a last index. The loops are inlined into the two
// entry functions, the state taken by reference, so that they are built as
// if written there.
// In context: doc/fast-loops.md, "Adding a target".
#pragma once

#include <cstdint>

#include "extended/numeric_fault.h"
#include "series/fast/vector/block_loop.h"
#include "series/fast/vector/tolerance_blocks.h"
#include "series/fast/vector/walk_blocks.h"
#include "series/loop_form.h"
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
    static_assert(BlockPolicy<WalkBlocks<Target>, Target>);
    WalkBlocks<Target> policy(walk, x, last, e, reduced_e);
    run_blocks<Target>(policy, x, a, k);
}

// The tolerance loop from st (st.k >= 1), stopped after index last.
template <class Target>
[[gnu::always_inline]] inline ToleranceState tolerance_to(double x, double e, const ToleranceState& st,
                                                          std::int32_t last)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    static_assert(BlockPolicy<ToleranceBlocks<Target>, Target>);
    ToleranceBlocks<Target> policy(x, e, st.sum, static_cast<std::uint32_t>(last) + 1);
    run_blocks<Target>(policy, x, st.a, static_cast<std::uint32_t>(st.k));
    return policy.end_state();
}

// The entry of a form whose two entry points are Walk and Tolerance, for
// the table of forms: the table points at calls of them, not at them. GCC
// builds a function whose address is taken otherwise (the tolerance loop's
// registers fell differently, measured), and these are the loops' own
// functions, as register allocation left them.
template <auto Walk, auto Tolerance>
constexpr LoopForm vector_form(const char* name, const char* (*why_not_here)(), const char* (*why_not_picked)())
{
    return LoopForm{name, why_not_here,
                    [](double x, const NTermWalk& from, std::int32_t last, double e, double reduced_e) {
                        return Walk(x, from, last, e, reduced_e);
                    },
                    [](double x, double e, ToleranceState st, std::int32_t last) { return Tolerance(x, e, st, last); },
                    why_not_picked};
}

} // namespace
} // namespace lnseries::fast::vector

// In the target's file: in the namespace lnseries::fast::target_namespace,
// named after the target, the form of the vector loops over Target, its two
// entry points, as the rest of the build calls them and profiles name them
// (resume_walk and tolerance_to), and its entry `loops`, named `name`, run
// where why_not_here says, passed over by the dispatch where why_not_picked
// says (nullptr: never). A use ends without a semicolon.
#define LNSERIES_VECTOR_FORM(target_namespace, Target, name, why_not_here, why_not_picked)                      \
    namespace lnseries::fast::target_namespace {                                                               \
    NTermWalk resume_walk(double x, const NTermWalk& from, std::int32_t last, double e, double reduced_e)      \
    {                                                                                                          \
        NTermWalk walk = from;                                                                                 \
        vector::resume_walk<Target>(walk, x, last, e, reduced_e);                                              \
        return walk;                                                                                           \
    }                                                                                                          \
    ToleranceState tolerance_to(double x, double e, ToleranceState st, std::int32_t last)                      \
    {                                                                                                          \
        return vector::tolerance_to<Target>(x, e, st, last);                                                   \
    }                                                                                                          \
    constinit const LoopForm loops =                                                                           \
        vector::vector_form<resume_walk, tolerance_to>(name, why_not_here, why_not_picked);                    \
    }
