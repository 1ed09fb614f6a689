// The fast loops, in each form the program has: the walk of the N-term sum
// with the tests of the tolerance loops on its way (NTermWalk), and a
// tolerance loop from a given state. Each gives the bits of the reference
// loops (reference_loops.h) for n > 0 and any tolerance state a tolerance
// loop can reach; series.cpp picks the form for the processor it
// runs on, and the tests compare every form built with the reference loops.
// The resumable forms (series.h): resume_n_term_walk is called with a walk
// that goes on (neither settled nor at the last index, with
// resume.k <= last).
#pragma once

#include "series/dispatch.h"
#include "series/sum_state.h"

#include <cstdint>

namespace lnseries::fast {

// One term at a time, the error of the power's product from Dekker's
// splitting: any processor.
namespace split {
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e);
NTermWalk resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);
ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last);
} // namespace split

// One term at a time, the error from fused multiply-adds: on x86 built for
// AVX2 and fused multiply-add and run only where the processor has them
// (processor::has_avx2_fma()); elsewhere fast only where std::fma is one
// instruction (processor::kFastFma).
namespace fused {
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e);
NTermWalk resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);
ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last);
} // namespace fused

// Four terms at a time in AVX2 with fused multiply-adds: built for x86
// only, run only where the processor has them (processor::has_avx2_fma()).
namespace avx2_fma {
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e);
NTermWalk resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);
ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last);
} // namespace avx2_fma

// Eight terms at a time in AVX-512: built for x86-64 only, run only where
// the processor has AVX-512 F, DQ and VL (processor::has_avx512()).
namespace avx512 {
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e);
NTermWalk resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);
ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last);
} // namespace avx512

// Four terms at a time in WebAssembly SIMD128, two binary64 lanes a vector:
// built into the page's SIMD128 module (web/CMakeLists.txt), and natively as
// the two-lane form, which the tests run and the dispatch never picks.
namespace simd128 {
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e);
NTermWalk resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);
ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last);
} // namespace simd128

// In WebAssembly, the loops of the page's module: no module can test at run
// time for what its engine validates, so each links one definition of these,
// the scalar module the split form (split_module.cpp), the SIMD128 module the
// SIMD128 loops (vector/simd128_module.cpp); form() names it for the
// dispatch.
namespace page_module {
LoopForm form();
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e);
NTermWalk resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e);
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);
ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last);
} // namespace page_module

} // namespace lnseries::fast
