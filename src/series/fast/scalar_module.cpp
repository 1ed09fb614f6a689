// The table of forms of the page's scalar module: the one-term forms (the
// split one runs: WebAssembly without SIMD128 has no vector unit, and none
// of its versions a fused multiply-add) and the reference loops. A
// WebAssembly module cannot test its engine at run time, so each of the
// page's modules links its own table (src/CMakeLists.txt).
// In context: doc/fast-loops.md, "The table of forms".
#include "series/loop_table.h"

namespace lnseries {

std::span<const LoopForm* const> loop_forms()
{
    static constexpr auto kForms = loop_table();
    return kForms;
}

} // namespace lnseries
