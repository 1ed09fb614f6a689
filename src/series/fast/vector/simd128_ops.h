// The operations of the SIMD128 lanes (simd128_lanes.h) that the compiler's
// vector extensions have no operator for: WebAssembly's own instructions
// where the file is built with SIMD128 (the page's SIMD128 module), and a
// portable form of the vector extensions alone everywhere else, which the
// compiler builds from the processor's vectors (SSE2 on x86, NEON on
// aarch64) or from scalar code. So the same lanes build natively too, where
// the tests and the sanitizers run them. Each portable form gives the bits
// of its instruction for every input but a NaN (no lane of the loops is one).
#pragma once

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include <bit>
#include <cstdint>

namespace lnseries::fast::simd128 {
namespace {

// One register: two binary64 lanes, or two 64-bit integers.
using DoublePair = double __attribute__((vector_size(16)));
using BitsPair = std::int64_t __attribute__((vector_size(16)));

namespace ops {

#if defined(__wasm_simd128__)

inline v128_t v128(DoublePair v) { return std::bit_cast<v128_t>(v); }
inline v128_t v128(BitsPair v) { return std::bit_cast<v128_t>(v); }
inline DoublePair doubles(v128_t v) { return std::bit_cast<DoublePair>(v); }

// b where a < b, else a, lane by lane (f64x2.pmax).
inline DoublePair pmax(DoublePair a, DoublePair b) { return doubles(wasm_f64x2_pmax(v128(a), v128(b))); }
// The integer nearest to each lane, ties to even (f64x2.nearest).
inline DoublePair nearest(DoublePair v) { return doubles(wasm_f64x2_nearest(v128(v))); }
// Both lanes other than zero (i64x2.all_true).
inline bool all_true(BitsPair m) { return wasm_i64x2_all_true(v128(m)); }
// A bit set in either lane (v128.any_true).
inline bool any_true(BitsPair m) { return wasm_v128_any_true(v128(m)); }

#else

inline BitsPair bits(DoublePair v) { return std::bit_cast<BitsPair>(v); }
inline DoublePair doubles(BitsPair v) { return std::bit_cast<DoublePair>(v); }
// The lanes of where_true where mask is all ones, of otherwise elsewhere.
inline DoublePair select(BitsPair mask, DoublePair where_true, DoublePair otherwise)
{
    return doubles((bits(where_true) & mask) | (bits(otherwise) & ~mask));
}

inline DoublePair pmax(DoublePair a, DoublePair b) { return select(a < b, b, a); }

// Below 2^52 in magnitude, adding 2^52 to the magnitude rounds it to an
// integer, ties to even (the binary64 values of [2^52, 2^53) are the
// integers), and taking 2^52 off again is exact; the sign goes back on
// after, so that a lane rounding to zero keeps its sign as the instruction
// does. From 2^52 on every binary64 value is an integer already.
inline DoublePair nearest(DoublePair v)
{
    constexpr std::int64_t kSign = std::int64_t{1} << 63;
    const BitsPair sign = bits(v) & BitsPair{kSign, kSign};
    const DoublePair magnitude = doubles(bits(v) & ~BitsPair{kSign, kSign});
    const DoublePair shift = {0x1p52, 0x1p52};
    const DoublePair rounded = doubles(bits((magnitude + shift) - shift) | sign);
    return select(magnitude < shift, rounded, v);
}

inline bool all_true(BitsPair m) { return m[0] != 0 && m[1] != 0; }
inline bool any_true(BitsPair m) { return (m[0] | m[1]) != 0; }

#endif

} // namespace ops
} // namespace
} // namespace lnseries::fast::simd128
