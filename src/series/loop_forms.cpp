// The table of the forms of the loops in the native builds, in the order the
// dispatch prefers them (dispatch.h); the page's modules have their own
// (fast/scalar_module.cpp, fast/vector/simd128_module.cpp).
// In context: doc/fast-loops.md, "The table of forms".
#include "series/loop_table.h"

#include "extended/processor.h"

#if !defined(LNSERIES_WASM)

namespace lnseries {

std::span<const LoopForm* const> loop_forms()
{
#if defined(LNSERIES_X86)
    static constexpr auto kForms = loop_table(&fast::avx512::loops, &fast::avx2_fma::loops, &fast::simd128::loops);
#else
    static constexpr auto kForms = loop_table(&fast::simd128::loops);
#endif
    return kForms;
}

} // namespace lnseries

#endif
