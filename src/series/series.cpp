#include "series/series.h"

#include "extended/extended.h"
#include "series/dispatch.h"
#include "series/extended_steps.h"
#include "series/term_index.h"

namespace lnseries {

double reference_value(double x)
{
    return ln2_times_log2(Extended::from_int32(1) + step::widen(x)).store();
}

NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    if (n <= 0) return walk_start(x);
    return dispatched_form().resume_walk(x, walk_start(x), n, e, reduced_e);
}

NTermWalk resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e)
{
    if (walk.settled || walk.at_last_index || walk.resume.k > last) return walk;
    return dispatched_form().resume_walk(x, walk, last, e, reduced_e);
}

ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last)
{
    return dispatched_form().tolerance_to(x, e, from, last);
}

double n_term_sum(double x, std::int32_t n) { return n_term_walk(x, n, kNoTolerance, kNoTolerance).s1; }

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from)
{
    return dispatched_form().tolerance_to(x, e, from, kLastTermIndex);
}

void choose_loops_at_start() { dispatched_form(); }

ToleranceState tolerance_sum(double x, double e)
{
    return lnseries::continue_tolerance_sum(x, e, ToleranceState{0.0, x, 1});
}

double reduced_tolerance(double e)
{
    return (step::widen(e) / Extended::from_int32(10)).store();
}

} // namespace lnseries
