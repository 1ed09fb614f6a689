// A form of the series loops: one entry of the table the dispatch picks
// from (dispatch.h). Each form's file exports its entry; a new form is a new
// entry in the table of the builds that have it (loop_forms.cpp, and in
// WebAssembly the page's module files).
// In context: doc/fast-loops.md, "The table of forms".
#pragma once

#include "series/sum_state.h"

#include <cstdint>

namespace lnseries {

struct LoopForm {
    // The form's name, as the tests and LNSERIES_FORCE_LOOPS name it.
    const char* name;
    // Why this processor or build does not run the form (nullptr when it
    // does): the dispatch passes over it, and forcing it is refused.
    const char* (*why_not_here)();
    // The walk of series.h taken on from where it stopped (neither settled
    // nor at the last index, with walk.resume.k <= last) to term `last`.
    NTermWalk (*resume_walk)(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e);
    // A tolerance loop from `from` (from.k >= 1) stopped after index `last`
    // (kLastTermIndex: the loop at once, with its fault).
    ToleranceState (*tolerance_to)(double x, double e, ToleranceState from, std::int32_t last);
    // Why the dispatch passes over the form here, though it runs (nullptr,
    // or a null reason: it may pick it): a test form (the SIMD128 loops
    // built natively), or one slower here than the next. The tests run it,
    // and the setting may force it.
    const char* (*why_not_picked)() = nullptr;

    bool dispatch_may_pick() const { return why_not_picked == nullptr || why_not_picked() == nullptr; }
};

} // namespace lnseries
