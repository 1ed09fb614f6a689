// The table of forms of the page's SIMD128 module: the SIMD128 loops first
// (simd128_loops.cpp), then those of every build (series/loop_table.h).
// In context: doc/fast-loops.md, "The table of forms".
#include "series/loop_table.h"

namespace lnseries {

std::span<const LoopForm* const> loop_forms()
{
    static constexpr auto kForms = loop_table(&fast::simd128::loops);
    return kForms;
}

} // namespace lnseries
