// The fast loops one term at a time with the error of the power's product
// from fused multiply-adds. On x86 they are built for AVX2 and fused
// multiply-add, whatever the rest is built for, and run only where the
// processor has them (processor::has_avx2_fma()); elsewhere they are fast
// where std::fma is one instruction (processor::kFastFma).
#include "series/fast/fast_loops.h"

#include "extended/processor.h"

// The standard headers and the program's own declarations first, built as
// in every other file (see LNSERIES_BEGIN_AVX2_FMA).
#include <bit>
#include <cmath>
#include <cstdint>

#include "extended/numeric_fault.h"
#include "series/fast/extended_fallbacks.h"
#include "series/term_index.h"

#if defined(LNSERIES_X86)
LNSERIES_BEGIN_AVX2_FMA
#endif

#include "series/fast/one_term_loops.h"

namespace lnseries::fast {

NTermWalk fused::n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    return fast::resume_n_term_walk<FusedProduct>(x, walk_start(x), n, e, reduced_e);
}

NTermWalk fused::resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e)
{
    return fast::resume_n_term_walk<FusedProduct>(x, walk, last, e, reduced_e);
}

ToleranceState fused::continue_tolerance_sum(double x, double e, ToleranceState from)
{
    return fast::continue_tolerance_sum<FusedProduct>(x, e, from, kLastTermIndex);
}

ToleranceState fused::continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last)
{
    return fast::continue_tolerance_sum<FusedProduct>(x, e, from, last);
}

} // namespace lnseries::fast

#if defined(LNSERIES_X86)
LNSERIES_END_AVX2_FMA
#endif
