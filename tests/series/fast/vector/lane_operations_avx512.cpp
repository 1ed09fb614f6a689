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
const TargetUnderTest kAvx512Target = target_under_test<fast::avx512::Avx512>("avx512");
}
LNSERIES_END_AVX512

#endif
