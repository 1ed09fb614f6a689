// The straightforward loops of the series sums: one extended operation per
// step, every assignment a store. They define the results; the fast loops of
// series.h must give the same bits, and the tests compare the two.
#pragma once

#include "series/sum_state.h"

#include <cstdint>

namespace lnseries::reference {

double n_term_sum(double x, std::int32_t n);
ToleranceState tolerance_sum(double x, double e);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);

} // namespace lnseries::reference
