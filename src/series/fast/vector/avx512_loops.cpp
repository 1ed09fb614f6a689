// The fast loops eight terms at a time, for x86 processors with AVX-512
// (F, DQ and VL): the vector loops of avx2_fma_loops.cpp on blocks of
// eight terms in one register, their lane masks in mask registers. In
// 32-bit code too: with its eight vector registers the loop keeps some of
// its constants in the frame, as the AVX2 one does there, and still went a
// fifth faster than that one (the Windows build under wine).
#include "series/fast/fast_loops.h"

#include "extended/processor.h"

#if defined(LNSERIES_X86)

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

LNSERIES_VECTOR_FORM(Avx512, "avx512", without_avx512, avx512_not_faster);

} // namespace lnseries::fast::avx512

LNSERIES_END_AVX512

#endif
