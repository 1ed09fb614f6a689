// The fast loops one term at a time with the error of the power's product
// from fused multiply-adds. On x86 they are built for AVX2 and fused
// multiply-add, whatever the rest is built for, and run only where the
// processor has them; elsewhere they run where std::fma is one instruction
// (without_fast_fma).
// In context: doc/fast-loops.md, "The table of forms".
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

constinit const LoopForm fused::loops = one_term_form<FusedProduct>("fused", without_fast_fma);

} // namespace lnseries::fast

#if defined(LNSERIES_X86)
LNSERIES_END_AVX2_FMA
#endif
