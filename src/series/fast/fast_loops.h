// The fast loops, one entry of the table of forms each (series/loop_form.h):
// each gives the bits of the reference loops (reference_loops.h) for any
// walk and tolerance state the loops can reach, and the tests compare every
// form built with them. Each form's file defines its entry; the table
// (series/loop_table.h) lists those its build has.
// In context: doc/fast-loops.md, "The table of forms".
#pragma once

#include "series/loop_form.h"

namespace lnseries::fast {

// One term at a time, the error of the power's product from Dekker's
// splitting: any processor (one_term_loops.cpp).
namespace split {
extern const LoopForm loops;
}

// One term at a time, the error from fused multiply-adds (fused_loops.cpp):
// on x86 built for AVX2 and fused multiply-add and run only where the
// processor has them; elsewhere run only where std::fma is one instruction.
namespace fused {
extern const LoopForm loops;
}

// Four terms at a time in AVX2 with fused multiply-adds, built for x86 only
// (vector/avx2_fma_loops.cpp).
namespace avx2_fma {
extern const LoopForm loops;
}

// Eight terms at a time in AVX-512 (vector/avx512_loops.cpp): built for
// x86 only, run only where the processor has AVX-512 F, DQ and VL, and
// picked by the dispatch only where it is faster than AVX2 there.
namespace avx512 {
extern const LoopForm loops;
}

// Four terms at a time in WebAssembly SIMD128, two binary64 lanes a vector
// (vector/simd128_loops.cpp): in the page's SIMD128 module, and natively,
// with the portable form of its WebAssembly instructions, as the two-lane
// form, a test form.
namespace simd128 {
extern const LoopForm loops;
}

// The reasons of the forms' why_not_here (form_reasons.cpp, built for any
// processor of the build): nullptr where the form runs.
//
// Every fast form needs binary64 operations that round once to 53 bits:
// where the compiler evaluates double expressions in a wider format (x87
// code on 32-bit x86), the reference loops run instead.
const char* without_binary64();
// The same, and AVX2 and fused multiply-add in the processor.
const char* without_avx2_fma();
// The same, and AVX-512 F, DQ and VL in the processor.
const char* without_avx512();
// Why the dispatch passes over the AVX-512 loops on a processor that runs
// them: where they are not faster than the AVX2 ones
// (processor::prefers_avx512).
const char* avx512_not_faster();
// Why the dispatch passes over a test form.
const char* a_test_form();
// The same, and std::fma one instruction: on x86 AVX2 and fused
// multiply-add in the processor, for which the fused form is built there.
const char* without_fast_fma();

} // namespace lnseries::fast
