// The fast loops four terms at a time, for x86 processors with AVX2 and
// fused multiply-add. The single-term loops spend their time on the
// bookkeeping of each term, one instruction after another; here the
// products' checks, the divisions and the steps of the sum are made for four
// terms in one vector instruction each, and only the running power stays a
// chain of scalar multiplications. Four terms the vector tests cannot take
// at once go through the single steps of one_term_steps.h, which are the
// definition of what the vector steps do.
#include "series/fast/fast_loops.h"

#include "extended/processor.h"

#if defined(LNSERIES_X86)

// The standard headers and the program's own declarations first, built as
// in every other file; the code that follows them is built for AVX2 and
// fused multiply-add.
#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "extended/numeric_fault.h"
#include "series/term_index.h"

LNSERIES_BEGIN_AVX2_FMA

// The single steps, in their own copy for this file (their namespace is
// anonymous), built for the same processor.
#include "series/fast/one_term_steps.h"

namespace lnseries::fast::four_term {
namespace {

using Product = FusedProduct;
constexpr int kBlockSize = 4;

__m256d splat(double v) { return _mm256_set1_pd(v); }

__m256d magnitude(__m256d v) { return _mm256_andnot_pd(splat(-0.0), v); }

bool all_lanes(__m256d mask) { return _mm256_movemask_pd(mask) == 0xF; }

// Four successive terms: their stored powers, their indices (exact in
// binary64) and the binary64 quotients of the two.
struct Block {
    __m256d powers;
    __m256d divisors;
    __m256d quotients;
};

// The same, lane by lane, for the single steps.
struct Terms {
    alignas(32) double power[kBlockSize];
    alignas(32) double divisor[kBlockSize];
    alignas(32) double quotient[kBlockSize];

    explicit Terms(const Block& b)
    {
        _mm256_store_pd(power, b.powers);
        _mm256_store_pd(divisor, b.divisors);
        _mm256_store_pd(quotient, b.quotients);
    }
};

// The running power, four stored powers at a time.
class Powers {
public:
    explicit Powers(double x) : step_(x), factor_(-x) {}

    const PowerStep<Product>& step() const { return step_; }

    // The block whose first power is a; last becomes its last power.
    void start(Block& b, double a, double& last) const { chain(b, a, last); }

    // The block after the one whose last power is last, which becomes this
    // block's last power. The four binary64 products are kept when each
    // passes the test of PowerStep::next, made on all four at once, or the
    // same test for small products; a block with a product that fails both
    // (near a midpoint) is formed one power at a time.
    void follow(Block& b, double& last) const
    {
        const double p0 = last * factor_;
        const double p1 = p0 * factor_;
        const double p2 = p1 * factor_;
        double p3 = p2 * factor_;
        // The chain of powers from block to block stays in scalar
        // multiplications: taken from the vector of products below, the last
        // power would wait for it to be put together and taken apart again.
        asm("" : "+x"(p3));
        const __m256d before = _mm256_setr_pd(last, p0, p1, p2);
        // The same four products, lane by lane.
        const __m256d products = _mm256_mul_pd(before, splat(factor_));
        if (exact_enough(before, products) || small_exact_enough(before, products)) [[likely]] {
            b.powers = products;
            b.quotients = _mm256_div_pd(b.powers, b.divisors);
            last = p3;
            return;
        }
        chain(b, step_.next(last), last);
    }

private:
    static constexpr double kPerBinade = PowerStep<Product>::kMarginPerBinade;

    static __m256d binade(__m256d v)
    {
        return _mm256_and_pd(v, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
    }

    // The test of PowerStep::next: each error, from one fused operation,
    // below the margin of the product's binade.
    bool exact_enough(__m256d before, __m256d products) const
    {
        const __m256d error = _mm256_fmsub_pd(before, splat(factor_), products);
        const __m256d margin = _mm256_fmadd_pd(binade(products), splat(kPerBinade),
                                               splat(-Product::kSmallestExact * kPerBinade));
        return all_lanes(_mm256_cmp_pd(magnitude(error), margin, _CMP_LT_OQ));
    }

    // The same test for the small products it leaves out, down to the
    // subnormal ones and zero, with the errors scaled by 2^100. a * 2^100 and
    // p * 2^100 are exact (scalings up by a power of two, |a| <= 1), so the
    // one fused operation gives (P - p) * 2^100 rounded once: off by at most
    // 2^-53 of itself, or by 2^-1075 where it is subnormal, far below the
    // 2^-12 ulp(p) * 2^100 >= 2^-986 that the margin leaves room for. For a
    // normal p the margin is that of PowerStep, scaled. Below 2^-1021 the
    // binary64 values are 2^-1074 apart on both sides of 2^-1022 (the lowest
    // binade and the subnormal numbers alike), and the 64-bit rounding of a
    // P there has a grid of 2^-1086 or finer: a P within
    // (1/2 - 2^-11) * 2^-1074 of p stays that far from the midpoints on
    // either side of p, more than their 2^-12 * 2^-1074, so both roundings
    // give p. A subnormal p or a zero (binade field 0) thus takes the margin
    // of the lowest binade, 2^-1022 * kPerBinade: a P below it rounds to the
    // zero of its own sign, which is the sign of p. The margin is formed
    // exactly: a power of two times kPerBinade.
    bool small_exact_enough(__m256d before, __m256d products) const
    {
        const __m256d scale = splat(0x1p100);
        const __m256d error =
            _mm256_fmsub_pd(_mm256_mul_pd(before, scale), splat(factor_), _mm256_mul_pd(products, scale));
        const __m256d lowest_binade = splat(0x1p-1022);
        const __m256d margin =
            _mm256_mul_pd(_mm256_max_pd(binade(products), lowest_binade), splat(kPerBinade * 0x1p100));
        return all_lanes(_mm256_cmp_pd(magnitude(error), margin, _CMP_LT_OQ));
    }

    void chain(Block& b, double a, double& last) const
    {
        const double a1 = step_.next(a);
        const double a2 = step_.next(a1);
        last = step_.next(a2);
        b.powers = _mm256_setr_pd(a, a1, a2, last);
        b.quotients = _mm256_div_pd(b.powers, b.divisors);
    }

    PowerStep<Product> step_;
    double factor_;
};

// The running sum's state while blocks of four terms go into it: its offset
// and span as binary64 numbers (whole numbers below 2^52, exact), and its
// units on all four lanes; the RunningSum holds it between.
class SumLanes {
public:
    explicit SumLanes(const RunningSum& s) { load(s); }

    void load(const RunningSum& s)
    {
        offset_ = static_cast<double>(static_cast<std::int64_t>(s.offset()));
        units_ = splat(s.units());
        span_ = static_cast<double>(s.span());
    }

    void store(RunningSum& s) const { s.move_to(static_cast<std::uint64_t>(static_cast<std::int64_t>(offset_))); }

    // Adds the four terms of b when allowed, each lane of also is set and
    // RunningSum's test for large terms (add_large with the fused distance,
    // whose argument holds for any term below 2^51 units) takes each of them
    // in turn; true then. False, with nothing changed, when any of them
    // needs a single step; with each_changes also unless every term changes
    // the sum. (One branch for all the tests of the block.)
    template <bool each_changes>
    bool add(const Block& b, __m256d also, bool allowed)
    {
        const __m256d high = _mm256_mul_pd(b.quotients, units_);
        // The integer nearest to high, ties to even: what adding and taking
        // off RunningSum::kRoundingShift gives for |high| < 2^51, in one
        // instruction.
        const __m256d m = _mm256_round_pd(high, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m256d g = _mm256_fnmadd_pd(m, b.divisors, _mm256_mul_pd(b.powers, units_));
        const __m256d tie = _mm256_mul_pd(splat(RunningSum::kTieDistance), b.divisors);
        const __m256d largest = splat(RunningSum::kLargestHigh);
        __m256d taken = _mm256_and_pd(_mm256_cmp_pd(magnitude(high), largest, _CMP_LT_OQ),
                                      _mm256_cmp_pd(magnitude(g), tie, _CMP_LT_OQ));
        if constexpr (each_changes) taken = _mm256_and_pd(taken, _mm256_cmp_pd(m, _mm256_setzero_pd(), _CMP_NEQ_OQ));
        taken = _mm256_and_pd(taken, also);
        // Each sum on the way must stay in the binade (0 <= offset < span).
        // The magnitudes of the powers never grow and the indices do, so
        // neither do those of the quotients (rounded monotonically), of high
        // (scaled exactly) or of m (rounded to nearest, the same way for both
        // signs): |m_j| <= |m_0|, and every partial sum of the four m is
        // within 4 |m_0| of zero. A block with that much room on both sides
        // stays in the binade after each of its terms.
        const double room = 4 * _mm256_cvtsd_f64(magnitude(m));
        const bool fits = (room <= offset_) & (offset_ + room < span_);
        if (!(all_lanes(taken) & fits & allowed)) return false;
        // The four m added in pairs, then to the offset: whole numbers,
        // |m| < 2^51, and the result in the binade, so each sum is exact.
        const __m128d pairs = _mm_add_pd(_mm256_castpd256_pd128(m), _mm256_extractf128_pd(m, 1));
        offset_ += _mm_cvtsd_f64(_mm_add_sd(pairs, _mm_unpackhi_pd(pairs, pairs)));
        return true;
    }

private:
    double offset_;
    __m256d units_;
    double span_;
};

__m256d next_divisors(const Block& b) { return _mm256_add_pd(b.divisors, splat(kBlockSize)); }

} // namespace

// Each block's powers and divisions are formed one block ahead of its sum,
// so that the divisions are done by the time the sum needs them. Forming a
// power or a quotient has no effect beyond its value, so those of terms the
// loop does not reach are only work thrown away.
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    NTermWalk walk;
    const Powers powers(x);
    RunningSum s1(0.0);
    SumLanes lanes(s1);
    EarlyEnd end(x);
    ToleranceWatch watch(walk, e, reduced_e);
    __m256d limit = splat(watch.limit());
    double last = -1.0; // the power before the first
    Block block;
    block.divisors = _mm256_setr_pd(1.0, 2.0, 3.0, 4.0);
    powers.follow(block, last);
    for (std::int32_t i = 1;; i += kBlockSize) {
        Block next;
        next.divisors = next_divisors(block);
        powers.follow(next, last);
        // Four terms above the tolerance watched (|a / k| > e: see
        // term_exceeds), each changing s1, none of them term n: nothing for
        // the watch or the early end to see.
        const __m256d above = _mm256_cmp_pd(magnitude(block.quotients), limit, _CMP_GT_OQ);
        if (lanes.add<true>(block, above, n - i >= kBlockSize)) [[likely]] {
            end.after_changes();
        } else {
            lanes.store(s1);
            const Terms t(block);
            for (int j = 0; j < kBlockSize; ++j) {
                if (walk_step<Product>(s1, end, watch, t.quotient[j], t.power[j], i + j, t.divisor[j], n)) {
                    end_walk(walk, s1, powers.step(), t.power[j], i + j);
                    return walk;
                }
            }
            lanes.load(s1);
            limit = splat(watch.limit());
        }
        block = next;
    }
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    const Powers powers(x);
    RunningSum sum(st.sum);
    SumLanes lanes(sum);
    auto k = static_cast<std::uint32_t>(st.k); // st.k >= 1; at most 2^31 here
    double last;
    Block block;
    block.divisors = _mm256_add_pd(splat(st.k), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    powers.start(block, st.a, last);
    for (;;) {
        Block next;
        next.divisors = next_divisors(block);
        powers.follow(next, last);
        // Four terms the loop takes (|a / k| > e: see term_exceeds),
        // with no check of the term index due among them.
        const bool check_due = (k & kIndexCheckMask) > kIndexCheckMask - kBlockSize;
        const __m256d above = _mm256_cmp_pd(magnitude(block.quotients), splat(e), _CMP_GT_OQ);
        if (lanes.add<false>(block, above, !check_due)) [[likely]] {
            k += kBlockSize;
        } else {
            lanes.store(sum);
            const Terms t(block);
            for (int j = 0; j < kBlockSize; ++j) {
                if (!tolerance_step<Product>(sum, k, t.quotient[j], t.power[j], t.divisor[j], powers.step(), x,
                                                   e))
                    return ToleranceState{sum.value(), t.power[j], static_cast<std::int32_t>(k)};
            }
            lanes.load(sum);
        }
        block = next;
    }
}

} // namespace lnseries::fast::four_term

LNSERIES_END_AVX2_FMA

#endif
