// The fast loops kBlockSize terms at a time, for x86 processors with AVX2
// and fused multiply-add. The single-term loops spend their time on the
// bookkeeping of each term, one instruction after another; here the
// products' checks, the divisions and the steps of the sum are made for a
// block of terms in one vector instruction each, and only the running power
// stays a chain of scalar multiplications. Terms the vector tests cannot take
// at once go through the single steps of one_term_steps.h, which are the
// definition of what the vector steps do.
// In context: doc/fast-loops.md, "Adding a target".
#include "series/fast/vector/kernel_headers.h"

#if defined(LNSERIES_X86)

#include <immintrin.h>

// The kernel, in its own copy for this file (its namespaces are anonymous),
// built for the same processor.
LNSERIES_BEGIN_AVX2_FMA
#include "series/fast/vector/avx2_fma_lanes.h"
#include "series/fast/vector/entry_points.h"
LNSERIES_VECTOR_FORM(avx2_fma, Avx2Fma, "avx2_fma", without_avx2_fma, nullptr)
LNSERIES_END_AVX2_FMA

#endif
