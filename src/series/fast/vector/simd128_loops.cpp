// The fast loops kBlockSize terms at a time in WebAssembly SIMD128, two
// binary64 lanes a vector (simd128_lanes.h): the products' checks, the
// divisions and the steps of the sum for a block of terms in two vector
// instructions each, the running power a chain of scalar multiplications.
// Built with -msimd128 into the page's SIMD128 module, and natively with the
// portable form of its WebAssembly instructions (simd128_ops.h) as the
// two-lane form, which the tests run.
// In context: doc/fast-loops.md, "The table of forms".
#include "series/fast/vector/kernel_headers.h"

// The kernel, in its own copy for this file (its namespaces are anonymous).
#include "series/fast/vector/entry_points.h"
#include "series/fast/vector/simd128_lanes.h"

#if defined(LNSERIES_WASM)
LNSERIES_VECTOR_FORM(simd128, Simd128, "simd128", without_binary64, nullptr)
#else
// Natively the two-lane form: a test form, which the dispatch never picks
// unforced.
LNSERIES_VECTOR_FORM(simd128, Simd128, "two_lane", without_binary64, a_test_form)
#endif
