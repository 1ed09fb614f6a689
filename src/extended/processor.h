// What the program needs to know of the processor and the compiler, in one
// place: the rest of the program asks these constants and macros, never the
// compiler's own macros.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// LNSERIES_X86: an x86 processor, 32 or 64 bits (the x87 unit; AVX2 and
// fused multiply-add where the processor has them, tested at run time).
// LNSERIES_X86_64: the 64-bit one, with its 128-by-64-bit division.
// LNSERIES_HAVE_INT128: the compiler has unsigned __int128.
#if defined(__x86_64__) || defined(__i386__)
#define LNSERIES_X86 1
#endif
#if defined(__x86_64__)
#define LNSERIES_X86_64 1
#endif
#if defined(__SIZEOF_INT128__)
#define LNSERIES_HAVE_INT128 1
#endif
// LNSERIES_WASM: WebAssembly, whose modules each link the form of the fast
// loops that they run (series/fast/fast_loops.h).
#if defined(__wasm__)
#define LNSERIES_WASM 1
#endif

// LNSERIES_WASM_ALWAYS_INLINE: a function that WebAssembly builds always
// inline, where the compiler would leave a call (emscripten's optimiser of
// the module inlines nothing: web/CMakeLists.txt); other builds leave it to
// the compiler.
#if defined(__wasm__)
#define LNSERIES_WASM_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define LNSERIES_WASM_ALWAYS_INLINE
#endif

// The code between these two is built for processors with AVX2 and fused
// multiply-add, whatever the file is built for otherwise. Standard headers
// must be included before the first: their inline functions would otherwise
// get AVX instructions that could reach code run on processors without them.
#if defined(__clang__)
#define LNSERIES_BEGIN_AVX2_FMA \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,fma\"))), apply_to = function)")
#define LNSERIES_END_AVX2_FMA _Pragma("clang attribute pop")
#else
#define LNSERIES_BEGIN_AVX2_FMA _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma\")")
#define LNSERIES_END_AVX2_FMA _Pragma("GCC pop_options")
#endif

// The same for processors with AVX-512 F, DQ and VL (and AVX2 and fused
// multiply-add, which they all have).
#if defined(__clang__)
#define LNSERIES_BEGIN_AVX512                                                                                 \
    _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512dq,avx512vl,avx2,fma\"))), apply_to = function)")
#define LNSERIES_END_AVX512 _Pragma("clang attribute pop")
#else
#define LNSERIES_BEGIN_AVX512 _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512dq,avx512vl,avx2,fma\")")
#define LNSERIES_END_AVX512 _Pragma("GCC pop_options")
#endif

// Before the first inclusion of <immintrin.h> in a file built for AVX-512:
// GCC before 13 starts some of its AVX-512 intrinsics from an undefined
// vector on purpose, and its warnings of uninitialized values then report
// them where they are inlined.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#define LNSERIES_QUIET_AVX512_INTRINSICS \
    _Pragma("GCC diagnostic ignored \"-Wuninitialized\"") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#else
#define LNSERIES_QUIET_AVX512_INTRINSICS
#endif

// The code address just after the call of the function that uses it: the
// location of a failure that the function raises for its caller. That
// function must not be inlined ([[gnu::noinline]]), or the address would be
// its caller's return address instead. In WebAssembly (emscripten) there
// are no code addresses: the builtin gives the offset of the call in the
// module's bytes, read from the engine's stack trace (web/CMakeLists.txt).
#define LNSERIES_CALLER_ADDRESS() (reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)))

namespace lnseries::processor {

inline constexpr bool kX86 =
#if defined(LNSERIES_X86)
    true;
#else
    false;
#endif

// Binary64 expressions are evaluated as binary64 and round once to 53 bits
// (not so for x87 code on 32-bit x86 without SSE2).
inline constexpr bool kBinary64Arithmetic = FLT_EVAL_METHOD == 0;

// std::fma is one instruction in every build for this processor (not a call
// to a slow exact emulation).
inline constexpr bool kFastFma =
#if defined(FP_FAST_FMA)
    true;
#else
    false;
#endif

// The processor this runs on has AVX2 and fused multiply-add (x86 only;
// false elsewhere).
bool has_avx2_fma();

// The processor this runs on has AVX-512 F, DQ and VL, with the system's
// support for their registers (x86 only; false elsewhere).
bool has_avx512();

// The loops of eight terms in AVX-512 registers are faster here than those
// of four in AVX2 ones: a processor with AVX-512 that runs 512-bit
// operations at full width and full clock. Measured on AMD family 26
// (Zen 5); AMD family 25 (Zen 4) splits them into halves, and Intel's
// processors lower their clock for them, some by much: they, and every
// processor not measured, keep the AVX2 loops.
bool prefers_avx512();

} // namespace lnseries::processor
