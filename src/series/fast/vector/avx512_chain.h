// The running power of the AVX-512 loops from block to block: eight
// binary64 products a := a * f in a row, as two runs of the AVX2 chain's
// four (avx2_fma_chain.h, in asm or in intrinsics as the build picks), and
// the block's eight lanes put together from them. The last power is held
// as the AVX2 chain holds it, in the same register through the inner loops.
//
// Included after LNSERIES_BEGIN_AVX512, with the standard headers before it
// (see processor.h).
#pragma once

#include <immintrin.h>

#include "series/fast/vector/avx2_fma_chain.h"

namespace lnseries::fast::avx512 {
namespace {

struct Avx512Chain {
    using Last = avx2_fma::Avx2FmaChain::Last;

    static Last hold(double a) { return avx2_fma::Avx2FmaChain::hold(a); }
    static double value(Last last) { return avx2_fma::Avx2FmaChain::value(last); }

    // From last = p0: the lanes {p0, ..., p7} of the powers before the
    // products of a block, and last moved on to p8, each p(j+1) = p(j) * f.
    static __m512d steps(Last& last, double f)
    {
        const __m256d low = avx2_fma::Avx2FmaChain::steps(last, f);
        return joined(low, avx2_fma::Avx2FmaChain::steps(last, f));
    }

    // The last power while an inner loop runs: the AVX2 chain's register,
    // with the same invariant (the loop calls nothing while it holds it).
    class ChainRegister {
    public:
        explicit ChainRegister(Last last) : held_(last) {}

        __m512d steps(double f)
        {
            const __m256d low = held_.steps(f);
            return joined(low, held_.steps(f));
        }

        Last release() { return held_.release(); }

    private:
        avx2_fma::Avx2FmaChain::ChainRegister held_;
    };

private:
    static __m512d joined(__m256d low, __m256d high)
    {
        return _mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1);
    }
};

} // namespace
} // namespace lnseries::fast::avx512
