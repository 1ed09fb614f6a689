// The fast loops eight terms at a time, for x86-64 processors with AVX-512
// (F, DQ and VL): the vector loops of avx2_fma_loops.cpp on blocks of
// eight terms in one register, their lane masks in mask registers. Built
// for x86-64 only (32-bit code has eight vector registers, too few for the
// loop's blocks and constants: the AVX2 loops serve it).
#include "series/fast/fast_loops.h"

#include "extended/processor.h"

#if defined(LNSERIES_X86_64)

// The standard headers and the program's own declarations first, built as
// in every other file; the code that follows them is built for AVX-512.
LNSERIES_QUIET_AVX512_INTRINSICS
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "extended/numeric_fault.h"
#include "series/term_index.h"

LNSERIES_BEGIN_AVX512

// The kernel, in its own copy for this file (its namespaces are anonymous),
// built for the same processor.
#include "series/fast/vector/avx512_lanes.h"
#include "series/fast/vector/entry_points.h"

namespace lnseries::fast::avx512 {

using Target = Avx512;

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
    return avx512::resume_n_term_walk(x, walk_start(x), n, e, reduced_e);
}

ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState st, std::int32_t last)
{
    return vector::tolerance_to<Target>(x, e, st, last);
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    return avx512::continue_tolerance_sum_to(x, e, st, kLastTermIndex);
}

} // namespace lnseries::fast::avx512

LNSERIES_END_AVX512

#endif
