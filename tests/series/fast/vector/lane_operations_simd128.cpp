// The lane operations of the SIMD128 target and their scalar forms: built
// for SIMD128 in the web build (tests/series/CMakeLists.txt), and natively
// with the portable form of the WebAssembly instructions
// (series/fast/vector/simd128_ops.h), which the two-lane loops run there.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "series/fast/vector/lane_operations.h"
#include "series/fast/vector/simd128_lanes.h"

namespace lnseries::test {
#if defined(__wasm_simd128__)
const TargetUnderTest kSimd128Target = target_under_test<fast::simd128::Simd128>("simd128");
#else
const TargetUnderTest kSimd128Target = target_under_test<fast::simd128::Simd128>("two_lane");
#endif
}
