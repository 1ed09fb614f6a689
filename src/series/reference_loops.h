// The straightforward loops of the series sums: one extended operation per
// step, every assignment a store. They define the results; the fast loops of
// series.h must give the same bits, and the tests compare the two.
#pragma once

#include "series/loop_form.h"
#include "series/sum_state.h"

#include <cstdint>

namespace lnseries::reference {

double n_term_sum(double x, std::int32_t n);
ToleranceState tolerance_sum(double x, double e);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);

// The walk and the stopped tolerance loop of series.h, for the builds
// without the fast loops: the walk makes the tolerance tests at each of its
// terms, as the fast walks do, and has no early end (it never settles).
NTermWalk resume_n_term_walk(double x, NTermWalk walk, std::int32_t last, double e, double reduced_e);
ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last);

// The reference loops as an entry of the table of forms: the last of every
// table, which runs anywhere (and the one that runs where binary64
// expressions are evaluated wider, so that no fast form does).
extern const LoopForm loops;

} // namespace lnseries::reference
