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
const TargetUnderTest kAvx2FmaTarget = target_under_test<fast::avx2_fma::Avx2Fma>("avx2_fma");
}
LNSERIES_END_AVX2_FMA

#endif
