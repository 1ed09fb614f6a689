// PLACEHOLDER until the kernel's lane operations land: the SIMD128 module's
// loops are the split form for now.
#include "series/fast/fast_loops.h"

namespace lnseries::fast {

NTermWalk simd128::n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    return split::n_term_walk(x, n, e, reduced_e);
}

ToleranceState simd128::continue_tolerance_sum(double x, double e, ToleranceState from)
{
    return split::continue_tolerance_sum(x, e, from);
}

} // namespace lnseries::fast
