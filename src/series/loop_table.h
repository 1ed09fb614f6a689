// A build's table of the forms of the loops (dispatch.h): its vector forms
// in the order given, then the one-term forms and the reference loops, which
// every build has. For the files that define loop_forms().
// In context: doc/fast-loops.md, "The table of forms".
#pragma once

#include "series/dispatch.h"
#include "series/fast/fast_loops.h"
#include "series/reference_loops.h"

#include <array>
#include <cstddef>

namespace lnseries {

template <class... Vector>
constexpr std::array<const LoopForm*, sizeof...(Vector) + 3> loop_table(const Vector*... vector)
{
    return {vector..., &fast::fused::loops, &fast::split::loops, &reference::loops};
}

} // namespace lnseries
