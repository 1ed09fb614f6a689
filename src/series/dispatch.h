// Which loops the series evaluation runs on this processor: series.cpp
// chooses them by dispatched_form(), and the tests read it to know which
// form the program runs.
#pragma once

namespace lnseries {

enum class LoopForm {
    reference, // the extended loops alone (no binary64 arithmetic that rounds once)
    split,     // one term at a time, products' errors from Dekker's splitting
    fused,     // one term at a time, products' errors from fused multiply-adds
    avx2_fma,  // four terms at a time in AVX2 with fused multiply-adds (x86)
    avx512,    // eight terms at a time in AVX-512 (x86-64 with F, DQ and VL)
    simd128,   // four terms at a time in WebAssembly SIMD128 (the page's SIMD128 module)
    two_lane,  // the SIMD128 loops built natively, their WebAssembly instructions in portable form (tests only)
};

// The form's name, as the tests name it: "reference", "split", "fused",
// "avx2_fma", "avx512", "simd128", "two_lane".
const char* loop_form_name(LoopForm form);

// The form the sums run on this processor.
LoopForm dispatched_form();

} // namespace lnseries
