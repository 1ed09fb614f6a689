// The fast loops one term at a time with the error of the power's product
// from Dekker's splitting: any processor.
#include "series/fast/fast_loops.h"

#include "series/fast/one_term_loops.h"

namespace lnseries::fast {

NTermWalk split::n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    return fast::resume_n_term_walk<SplitProduct>(x, walk_start(x), n, e, reduced_e);
}

NTermWalk split::resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e)
{
    return fast::resume_n_term_walk<SplitProduct>(x, walk, last, e, reduced_e);
}

ToleranceState split::continue_tolerance_sum(double x, double e, ToleranceState from)
{
    return fast::continue_tolerance_sum<SplitProduct>(x, e, from, kLastTermIndex);
}

ToleranceState split::continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last)
{
    return fast::continue_tolerance_sum<SplitProduct>(x, e, from, last);
}

} // namespace lnseries::fast
