// The fast loops for x86 processors with AVX2 and fused multiply-add, which
// go four terms at a time in vector registers. series.cpp calls them only
// where the processor has both.
#pragma once

#include "series/series.h"

#include <cstdint>

namespace lnseries::avx2 {

double n_term_sum(double x, std::int32_t n);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);

} // namespace lnseries::avx2
