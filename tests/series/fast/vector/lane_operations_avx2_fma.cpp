// The lane operations of the AVX2 target and their scalar forms, built for
// AVX2 and fused multiply-add as the loops of the target are.
#include "extended/processor.h"

#if defined(LNSERIES_X86)

#include <immintrin.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "series/fast/vector/lane_targets.h"

LNSERIES_BEGIN_AVX2_FMA
#include "series/fast/vector/avx2_fma_lanes.h"
#include "series/fast/vector/lane_operations.h"

namespace lnseries::test {
namespace {

using Target = fast::avx2_fma::Avx2Fma;

LaneOutputs lanes(LaneOp op, const LaneInputs& in) { return lane_operation<Target>(op, in); }
LaneOutputs scalar(LaneOp op, const LaneInputs& in) { return scalar_operation<Target>(op, in); }

} // namespace
} // namespace lnseries::test
LNSERIES_END_AVX2_FMA

namespace lnseries::test {
namespace {

const char* without_avx2_fma()
{
    return processor::has_avx2_fma() ? nullptr : "this processor has no AVX2 and fused multiply-add";
}

} // namespace

const TargetUnderTest kAvx2FmaTarget = {"avx2_fma", without_avx2_fma, lanes, scalar};

} // namespace lnseries::test

#endif
