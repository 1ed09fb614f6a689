// The form of the fast loops in the page's SIMD128 module: four terms at a
// time in two binary64 lanes a vector (simd128_loops.cpp).
#include "series/fast/fast_loops.h"

namespace lnseries::fast {

LoopForm page_module::form() { return LoopForm::simd128; }

NTermWalk page_module::n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    return simd128::n_term_walk(x, n, e, reduced_e);
}

ToleranceState page_module::continue_tolerance_sum(double x, double e, ToleranceState from)
{
    return simd128::continue_tolerance_sum(x, e, from);
}

NTermWalk page_module::resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e,
                                          double reduced_e)
{
    return simd128::resume_n_term_walk(x, walk, last, e, reduced_e);
}

ToleranceState page_module::continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last)
{
    return simd128::continue_tolerance_sum_to(x, e, from, last);
}

} // namespace lnseries::fast
