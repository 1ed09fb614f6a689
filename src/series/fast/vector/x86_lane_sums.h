// The sums of the lanes of the x86 targets, written once: a 256-bit
// register's four lanes added as pairs of its halves, then the two of the
// pair. The AVX-512 target adds the halves of its register first.
//
// Included by the x86 targets' lane operations, in the code they build for
// their instructions (processor.h).
// In context: doc/fast-loops.md, "Adding a target".
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstdint>

namespace lnseries::fast::x86 {
namespace {

// The sum of four binary64 lanes, (v0 + v2) + (v1 + v3).
inline double sum_of_quad(__m256d v)
{
    const __m128d pairs = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    return _mm_cvtsd_f64(_mm_add_sd(pairs, _mm_unpackhi_pd(pairs, pairs)));
}

// The sum of four 64-bit integer lanes, modulo 2^64.
inline std::uint64_t sum_of_quad(__m256i v)
{
    const __m128i pairs = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    // The lowest lane as an integer, on 32-bit processors too.
    using Lanes = std::uint64_t __attribute__((vector_size(16)));
    return std::bit_cast<Lanes>(_mm_add_epi64(pairs, _mm_unpackhi_epi64(pairs, pairs)))[0];
}

} // namespace
} // namespace lnseries::fast::x86
