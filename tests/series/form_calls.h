// The forms of the loops of this build's table (series/dispatch.h) as the
// tests call them: the N-term walk from the first term and the tolerance
// loop at once, as series.cpp makes them from each form's two entries.
#pragma once

#include "series/dispatch.h"
#include "series/reference_loops.h"
#include "series/term_index.h"

#include <cstdint>
#include <vector>

namespace lnseries::test {

// The table's fast forms, the reference loops left out (the tests compare
// the fast forms with them), in the table's order.
inline std::vector<const LoopForm*> fast_forms()
{
    std::vector<const LoopForm*> forms;
    for (const LoopForm* form : loop_forms())
        if (form != &reference::loops) forms.push_back(form);
    return forms;
}

inline NTermWalk walk_of(const LoopForm& form, double x, std::int32_t n, double e, double reduced_e)
{
    return n <= 0 ? walk_start(x) : form.resume_walk(x, walk_start(x), n, e, reduced_e);
}

inline ToleranceState tolerance_of(const LoopForm& form, double x, double e, ToleranceState from)
{
    return form.tolerance_to(x, e, from, kLastTermIndex);
}

} // namespace lnseries::test
