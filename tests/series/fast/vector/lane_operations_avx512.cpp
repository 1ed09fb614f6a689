// The lane operations of the AVX-512 target and their scalar forms, built
// for AVX-512 as the loops of the target are.
#include "extended/processor.h"

#if defined(LNSERIES_X86)

LNSERIES_QUIET_AVX512_INTRINSICS
#include <immintrin.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "series/fast/vector/lane_targets.h"

LNSERIES_BEGIN_AVX512
#include "series/fast/vector/avx512_lanes.h"
#include "series/fast/vector/lane_operations.h"

namespace lnseries::test {
namespace {

using Target = fast::avx512::Avx512;

LaneOutputs lanes(LaneOp op, const LaneInputs& in) { return lane_operation<Target>(op, in); }
LaneOutputs scalar(LaneOp op, const LaneInputs& in) { return scalar_operation<Target>(op, in); }

} // namespace
} // namespace lnseries::test
LNSERIES_END_AVX512

namespace lnseries::test {
namespace {

const char* without_avx512()
{
    return processor::has_avx512() ? nullptr : "this processor has no AVX-512 F, DQ and VL";
}

} // namespace

const TargetUnderTest kAvx512Target = {"avx512", without_avx512, lanes, scalar};

} // namespace lnseries::test

#endif
