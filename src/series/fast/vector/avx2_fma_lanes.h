// The lane operations of x86 processors with AVX2 and fused multiply-add:
// the four binary64 lanes of a block in one 256-bit register, the exact
// errors of products from fused operations. The vector loops are written
// against these operations alone; another target is another struct of the
// same names (a target of two lanes holds a block in two registers, and
// forms the exact errors by other means where it has no fused operation).
//
// Included after LNSERIES_BEGIN_AVX2_FMA, with the standard headers before
// it (see processor.h).
// In context: doc/fast-loops.md, "Adding a target".
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "series/fast/power_step.h"
#include "series/fast/running_sum.h"
#include "series/fast/vector/avx2_fma_chain.h"
#include "series/fast/vector/block.h"
#include "series/fast/vector/lane_target.h"
#include "series/fast/vector/x86_lane_sums.h"

namespace lnseries::fast::avx2_fma {
namespace {

struct Avx2Fma {
    // The binary64 lanes of one register; a block is kBlockSize of them.
    static constexpr int kVectorWidth = 4;
    static constexpr int kBlockSize = 4;
    // The large-term limit of BlockSum::add_large: RunningSum's, as four
    // steps below it add up exactly (below 2^53).
    static constexpr double kLargestHigh = RunningSum::kLargestHigh;
    // A block's lanes, in one register here.
    using Doubles = __m256d;
    // A block's lanes as 64-bit integers.
    using Bits = __m256i;
    // Lane masks: all ones on a lane where a comparison holds.
    using Mask = __m256i;
    // The scalar steps' exact errors, made as the lane operations below
    // make them.
    using Product = FusedProduct;
    // The running power from block to block (avx2_fma_chain.h).
    using Chain = Avx2FmaChain;

    static Doubles splat(double v) { return _mm256_set1_pd(v); }
    static Bits splat_bits(std::uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    // 0, 1, 2, 3: the lanes' places in the block.
    static Doubles lane_indices() { return _mm256_setr_pd(0.0, 1.0, 2.0, 3.0); }
    static Doubles load(const double* lanes) { return _mm256_load_pd(lanes); }
    static double first_lane(Doubles v) { return _mm256_cvtsd_f64(v); }
    static void store(double* lanes, Doubles v) { _mm256_store_pd(lanes, v); }
    static Bits load_bits(const std::uint64_t* lanes) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes)); }

    // Binary64 arithmetic, lane by lane, each rounded once.
    static Doubles add(Doubles a, Doubles b) { return _mm256_add_pd(a, b); }
    static Doubles sub(Doubles a, Doubles b) { return _mm256_sub_pd(a, b); }
    static Doubles mul(Doubles a, Doubles b) { return _mm256_mul_pd(a, b); }
    static Doubles div(Doubles a, Doubles b) { return _mm256_div_pd(a, b); }
    static Doubles max(Doubles a, Doubles b) { return _mm256_max_pd(a, b); }
    static Doubles abs_lanes(Doubles v) { return _mm256_andnot_pd(splat(-0.0), v); }
    // The integer nearest to each lane, ties to even (|v| < 2^52).
    static Doubles nearest_integer(Doubles v) { return _mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
    // Each lane's binade, 2^b for 2^b <= |v| < 2^(b+1), 0 for a subnormal v.
    static Doubles binade(Doubles v) { return _mm256_and_pd(v, _mm256_castsi256_pd(splat_bits(0x7FF0000000000000))); }

    // The operations with a product rounded once, or exact. Each is
    // Product's scalar operation of the same name on every lane.
    //
    // a * f - p exactly, for p = a * f rounded (Product::error).
    static Doubles product_error(Doubles a, Doubles f, Doubles p) { return _mm256_fmsub_pd(a, f, p); }
    // (binade - kSmallestExact) * per_binade (Product::margin), one rounding.
    static Doubles margin(Doubles binade, double per_binade)
    {
        return _mm256_fmadd_pd(binade, splat(per_binade), splat(-Product::kSmallestExact * per_binade));
    }
    // d * scale + shift, rounded once, for a d * scale that is exact.
    static Doubles scaled_plus(Doubles d, Doubles scale, Doubles shift) { return _mm256_fmadd_pd(d, scale, shift); }
    // Product::scaled_distance: a * units - m * divisor, rounded once, from
    // a alone (the quotient d and high = d * units are not needed).
    static Doubles scaled_distance(Doubles a, Doubles, Doubles divisor, Doubles units, Doubles, Doubles m)
    {
        return _mm256_fnmadd_pd(m, divisor, _mm256_mul_pd(a, units));
    }

    // Lane masks of comparisons, and of masks.
    static Mask less(Doubles a, Doubles b) { return mask_of(_mm256_cmp_pd(a, b, _CMP_LT_OQ)); }
    static Mask greater(Doubles a, Doubles b) { return mask_of(_mm256_cmp_pd(a, b, _CMP_GT_OQ)); }
    static Mask not_greater(Doubles a, Doubles b) { return mask_of(_mm256_cmp_pd(a, b, _CMP_NGT_UQ)); }
    static Mask nonzero(Doubles a) { return mask_of(_mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_NEQ_OQ)); }
    static Mask both(Mask a, Mask b) { return _mm256_and_si256(a, b); }
    static Mask either(Mask a, Mask b) { return _mm256_or_si256(a, b); }
    static bool all_lanes(Mask mask) { return _mm256_movemask_pd(_mm256_castsi256_pd(mask)) == 0xF; }
    static bool no_lane(Mask mask) { return _mm256_testz_si256(mask, mask); }

    // The sum of the lanes, for whole numbers below 2^51 in magnitude
    // (each partial sum exact).
    static double sum_of_whole(Doubles v) { return x86::sum_of_quad(v); }

    // 64-bit integer lanes.
    static Bits bits_of(Doubles v) { return _mm256_castpd_si256(v); }
    static Bits add_bits(Bits a, Bits b) { return _mm256_add_epi64(a, b); }
    static Bits sub_bits(Bits a, Bits b) { return _mm256_sub_epi64(a, b); }
    static Bits and_bits(Bits a, Bits b) { return _mm256_and_si256(a, b); }
    static Bits zero_bits() { return _mm256_setzero_si256(); }
    // Masks: a > b as signed integers; a == b.
    static Mask greater_bits(Bits a, Bits b) { return _mm256_cmpgt_epi64(a, b); }
    static Mask equal_bits(Bits a, Bits b) { return _mm256_cmpeq_epi64(a, b); }

    // The sum of the lanes, modulo 2^64.
    static std::uint64_t lane_sum(Bits v) { return x86::sum_of_quad(v); }

private:
    static Mask mask_of(Doubles comparison) { return _mm256_castpd_si256(comparison); }
};

static_assert(vector::LaneTarget<Avx2Fma>);
static_assert(sizeof(Avx2Fma::Doubles) == Avx2Fma::kBlockSize * sizeof(double));

} // namespace
} // namespace lnseries::fast::avx2_fma
