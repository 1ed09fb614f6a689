// The form of the fast loops in the page's scalar module: one term at a
// time, the split form (WebAssembly without SIMD128 has no vector unit, and
// none of its versions a fused multiply-add).
#include "series/fast/fast_loops.h"

namespace lnseries::fast {

LoopForm page_module::form() { return LoopForm::split; }

NTermWalk page_module::n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    return split::n_term_walk(x, n, e, reduced_e);
}

ToleranceState page_module::continue_tolerance_sum(double x, double e, ToleranceState from)
{
    return split::continue_tolerance_sum(x, e, from);
}

NTermWalk page_module::resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e,
                                          double reduced_e)
{
    return split::resume_n_term_walk(x, walk, last, e, reduced_e);
}

ToleranceState page_module::continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last)
{
    return split::continue_tolerance_sum_to(x, e, from, last);
}

} // namespace lnseries::fast
