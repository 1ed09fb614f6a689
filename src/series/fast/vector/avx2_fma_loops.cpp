// The fast loops kBlockSize terms at a time, for x86 processors with AVX2
// and fused multiply-add. The single-term loops spend their time on the
// bookkeeping of each term, one instruction after another; here the
// products' checks, the divisions and the steps of the sum are made for a
// block of terms in one vector instruction each, and only the running power
// stays a chain of scalar multiplications. Terms the vector tests cannot take
// at once go through the single steps of one_term_steps.h, which are the
// definition of what the vector steps do.
#include "series/fast/fast_loops.h"

#include "extended/processor.h"

#if defined(LNSERIES_X86)

// The standard headers and the program's own declarations first, built as
// in every other file; the code that follows them is built for AVX2 and
// fused multiply-add.
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "extended/numeric_fault.h"
#include "series/term_index.h"

LNSERIES_BEGIN_AVX2_FMA

// The kernel, in its own copy for this file (its namespaces are anonymous),
// built for the same processor.
#include "series/fast/vector/avx2_fma_lanes.h"
#include "series/fast/vector/entry_points.h"

namespace lnseries::fast::avx2_fma {

using Target = Avx2Fma;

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
    return avx2_fma::resume_n_term_walk(x, walk_start(x), n, e, reduced_e);
}

ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState st, std::int32_t last)
{
    return vector::tolerance_to<Target>(x, e, st, last);
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    return avx2_fma::continue_tolerance_sum_to(x, e, st, kLastTermIndex);
}

} // namespace lnseries::fast::avx2_fma

LNSERIES_END_AVX2_FMA

#endif
