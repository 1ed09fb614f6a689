// The lane operations of x86 processors with AVX-512 (F, DQ and VL): the
// eight binary64 lanes of a block in one 512-bit register, the lane masks
// in mask registers, the exact errors of products from fused operations.
// The same operations as Avx2Fma's (avx2_fma_lanes.h) on twice the lanes.
//
// Included after LNSERIES_BEGIN_AVX512, with the standard headers before it
// (see processor.h).
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "series/fast/power_step.h"
#include "series/fast/running_sum.h"
#include "series/fast/vector/avx512_chain.h"
#include "series/fast/vector/block.h"
#include "series/fast/vector/lane_target.h"
#include "series/fast/vector/x86_lane_sums.h"

namespace lnseries::fast::avx512 {
namespace {

struct Avx512 {
    // The binary64 lanes of one register; a block is kBlockSize of them.
    static constexpr int kVectorWidth = 8;
    static constexpr int kBlockSize = 8;
    // The large-term limit of BlockSum::add_large: half of RunningSum's,
    // so that eight steps below it add up exactly (below 2^53).
    static constexpr double kLargestHigh = RunningSum::kLargestHigh / 2;
    // A block's lanes, in one register here.
    using Doubles = __m512d;
    // A block's lanes as 64-bit integers.
    using Bits = __m512i;
    // Lane masks: a bit a lane, set where a comparison holds.
    using Mask = __mmask8;
    // The scalar steps' exact errors, made as the lane operations below
    // make them.
    using Product = FusedProduct;
    // The running power from block to block (avx512_chain.h).
    using Chain = Avx512Chain;

    static Doubles splat(double v) { return _mm512_set1_pd(v); }
    static Bits splat_bits(std::uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
    // 0, 1, ..., 7: the lanes' places in the block.
    static Doubles lane_indices() { return _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0); }
    static Doubles load(const double* lanes) { return _mm512_load_pd(lanes); }
    static double first_lane(Doubles v) { return _mm_cvtsd_f64(_mm512_castpd512_pd128(v)); }
    static void store(double* lanes, Doubles v) { _mm512_store_pd(lanes, v); }
    static Bits load_bits(const std::uint64_t* lanes) { return _mm512_load_si512(lanes); }

    // Binary64 arithmetic, lane by lane, each rounded once.
    static Doubles add(Doubles a, Doubles b) { return _mm512_add_pd(a, b); }
    static Doubles sub(Doubles a, Doubles b) { return _mm512_sub_pd(a, b); }
    static Doubles mul(Doubles a, Doubles b) { return _mm512_mul_pd(a, b); }
    static Doubles div(Doubles a, Doubles b) { return _mm512_div_pd(a, b); }
    static Doubles max(Doubles a, Doubles b) { return _mm512_max_pd(a, b); }
    static Doubles abs_lanes(Doubles v) { return _mm512_andnot_pd(splat(-0.0), v); }
    // The integer nearest to each lane, ties to even (|v| < 2^52).
    static Doubles nearest_integer(Doubles v)
    {
        return _mm512_roundscale_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    // Each lane's binade, 2^b for 2^b <= |v| < 2^(b+1), 0 for a subnormal v.
    static Doubles binade(Doubles v) { return _mm512_and_pd(v, _mm512_castsi512_pd(splat_bits(0x7FF0000000000000))); }

    // The operations with a product rounded once, or exact. Each is
    // Product's scalar operation of the same name on every lane.
    //
    // a * f - p exactly, for p = a * f rounded (Product::error).
    static Doubles product_error(Doubles a, Doubles f, Doubles p) { return _mm512_fmsub_pd(a, f, p); }
    // (binade - kSmallestExact) * per_binade (Product::margin), one rounding.
    static Doubles margin(Doubles binade, double per_binade)
    {
        return _mm512_fmadd_pd(binade, splat(per_binade), splat(-Product::kSmallestExact * per_binade));
    }
    // d * scale + shift, rounded once, for a d * scale that is exact.
    static Doubles scaled_plus(Doubles d, Doubles scale, Doubles shift) { return _mm512_fmadd_pd(d, scale, shift); }
    // Product::scaled_distance: a * units - m * divisor, rounded once, from
    // a alone (the quotient d and high = d * units are not needed).
    static Doubles scaled_distance(Doubles a, Doubles, Doubles divisor, Doubles units, Doubles, Doubles m)
    {
        return _mm512_fnmadd_pd(m, divisor, _mm512_mul_pd(a, units));
    }

    // Lane masks of comparisons, and of masks.
    static Mask less(Doubles a, Doubles b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static Mask greater(Doubles a, Doubles b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static Mask not_greater(Doubles a, Doubles b) { return _mm512_cmp_pd_mask(a, b, _CMP_NGT_UQ); }
    static Mask nonzero(Doubles a) { return _mm512_cmp_pd_mask(a, _mm512_setzero_pd(), _CMP_NEQ_OQ); }
    static Mask both(Mask a, Mask b) { return _kand_mask8(a, b); }
    static Mask either(Mask a, Mask b) { return _kor_mask8(a, b); }
    static bool all_lanes(Mask mask) { return mask == 0xFF; }
    static bool no_lane(Mask mask) { return mask == 0; }

    // The sum of the lanes, for whole numbers below 2^52 in magnitude
    // (each partial sum exact, whatever the order).
    static double sum_of_whole(Doubles v)
    {
        return x86::sum_of_quad(_mm256_add_pd(_mm512_castpd512_pd256(v), _mm512_extractf64x4_pd(v, 1)));
    }

    // 64-bit integer lanes.
    static Bits bits_of(Doubles v) { return _mm512_castpd_si512(v); }
    static Bits add_bits(Bits a, Bits b) { return _mm512_add_epi64(a, b); }
    static Bits sub_bits(Bits a, Bits b) { return _mm512_sub_epi64(a, b); }
    static Bits and_bits(Bits a, Bits b) { return _mm512_and_si512(a, b); }
    static Bits zero_bits() { return _mm512_setzero_si512(); }
    // Masks: a > b as signed integers; a == b.
    static Mask greater_bits(Bits a, Bits b) { return _mm512_cmpgt_epi64_mask(a, b); }
    static Mask equal_bits(Bits a, Bits b) { return _mm512_cmpeq_epi64_mask(a, b); }

    // The sum of the lanes, modulo 2^64.
    static std::uint64_t lane_sum(Bits v)
    {
        return x86::sum_of_quad(_mm256_add_epi64(_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1)));
    }
};

static_assert(vector::LaneTarget<Avx512>);
static_assert(sizeof(Avx512::Doubles) == Avx512::kBlockSize * sizeof(double));

} // namespace
} // namespace lnseries::fast::avx512
