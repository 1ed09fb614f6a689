// The fast loops in the form that runs on x86 processors without AVX2 and
// fused multiply-add (one term at a time, the error of the power's product
// from Dekker's splitting). series.cpp picks the form at run time; the tests
// compare both with the reference loops.
#pragma once

#include "series/series.h"

#include <cstdint>

namespace lnseries::split {

double n_term_sum(double x, std::int32_t n);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);

} // namespace lnseries::split
