// The fast loops kBlockSize terms at a time in WebAssembly SIMD128, two
// binary64 lanes a vector (simd128_lanes.h): the products' checks, the
// divisions and the steps of the sum for a block of terms in two vector
// instructions each, the running power a chain of scalar multiplications.
// Built with -msimd128, into the page's SIMD128 module only. The entry
// points are those of the AVX2 loops (avx2_fma_loops.cpp) over the other
// target.
#include "series/fast/fast_loops.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "extended/numeric_fault.h"
#include "series/term_index.h"

// The kernel, in its own copy for this file (its namespaces are anonymous).
#include "series/fast/vector/block_loop.h"
#include "series/fast/vector/simd128_lanes.h"
#include "series/fast/vector/tolerance_blocks.h"
#include "series/fast/vector/walk_blocks.h"

namespace lnseries::fast::simd128 {

using Lanes = vector::Simd128;

// The walk from the first term: the sum 0, the power x.
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    NTermWalk walk;
    vector::WalkBlocks<Lanes> policy(walk, x, n, 0.0, e, reduced_e);
    vector::run_blocks<Lanes>(policy, x, x, 1);
    return walk;
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    vector::ToleranceBlocks<Lanes> policy(x, e, st.sum);
    vector::run_blocks<Lanes>(policy, x, st.a, static_cast<std::uint32_t>(st.k)); // st.k >= 1
    return policy.end_state();
}

} // namespace lnseries::fast::simd128
