// The fast loops eight terms at a time, for x86 processors with AVX-512
// (F, DQ and VL): the vector loops of avx2_fma_loops.cpp on blocks of
// eight terms in one register, their lane masks in mask registers. In
// 32-bit code too: with its eight vector registers the loop keeps some of
// its constants in the frame, as the AVX2 one does there, and still went a
// fifth faster than that one (the Windows build under wine).
#include "series/fast/vector/kernel_headers.h"

#if defined(LNSERIES_X86)

LNSERIES_QUIET_AVX512_INTRINSICS
#include <immintrin.h>

// The kernel, in its own copy for this file (its namespaces are anonymous),
// built for the same processor.
LNSERIES_BEGIN_AVX512
#include "series/fast/vector/avx512_lanes.h"
#include "series/fast/vector/entry_points.h"
LNSERIES_VECTOR_FORM(avx512, Avx512, "avx512", without_avx512, avx512_not_faster)
LNSERIES_END_AVX512

#endif
