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
namespace {

using Target = fast::simd128::Simd128;

LaneOutputs lanes(LaneOp op, const LaneInputs& in) { return lane_operation<Target>(op, in); }
LaneOutputs scalar(LaneOp op, const LaneInputs& in) { return scalar_operation<Target>(op, in); }
const char* runs_anywhere() { return nullptr; }

} // namespace

#if defined(__wasm_simd128__)
const TargetUnderTest kSimd128Target = {"simd128", runs_anywhere, lanes, scalar};
#else
const TargetUnderTest kSimd128Target = {"two_lane", runs_anywhere, lanes, scalar};
#endif

} // namespace lnseries::test
