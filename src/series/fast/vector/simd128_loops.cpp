// The fast loops kBlockSize terms at a time in WebAssembly SIMD128, two
// binary64 lanes a vector (simd128_lanes.h): the products' checks, the
// divisions and the steps of the sum for a block of terms in two vector
// instructions each, the running power a chain of scalar multiplications.
// Built with -msimd128 into the page's SIMD128 module, and natively with the
// portable form of its WebAssembly instructions (simd128_ops.h) as the
// two-lane form, which the tests run.
#include "series/fast/fast_loops.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "extended/numeric_fault.h"
#include "series/term_index.h"

// The kernel, in its own copy for this file (its namespaces are anonymous).
#include "series/fast/vector/entry_points.h"
#include "series/fast/vector/simd128_lanes.h"

namespace lnseries::fast::simd128 {

using Target = Simd128;

// The walk from where it stopped (from.resume.k <= last), to term last.
NTermWalk resume_n_term_walk(double x, const NTermWalk& from, std::int32_t last, double e, double reduced_e)
{
    NTermWalk walk = from;
    vector::resume_walk<Target>(walk, x, last, e, reduced_e);
    return walk;
}

// The walk from the first term: the sum 0, the power x.
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    return simd128::resume_n_term_walk(x, walk_start(x), n, e, reduced_e);
}

ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState st, std::int32_t last)
{
    return vector::tolerance_to<Target>(x, e, st, last);
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    return simd128::continue_tolerance_sum_to(x, e, st, kLastTermIndex);
}

} // namespace lnseries::fast::simd128
