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

#include <algorithm>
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

__m256i splat_bits(std::uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }

__m256d magnitude(__m256d v) { return _mm256_andnot_pd(splat(-0.0), v); }

bool all_lanes(__m256d mask) { return _mm256_movemask_pd(mask) == 0xF; }

// The lowest lane as an integer, on 32-bit processors too.
std::uint64_t first_lane(__m128i v)
{
    using Lanes = std::uint64_t __attribute__((vector_size(16)));
    return std::bit_cast<Lanes>(v)[0];
}

// The sum of the four lanes, modulo 2^64.
std::uint64_t lane_sum(__m256i v)
{
    const __m128i pairs = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return first_lane(_mm_add_epi64(pairs, _mm_unpackhi_epi64(pairs, pairs)));
}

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

__m256d divisors_from(double first) { return _mm256_add_pd(splat(first), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0)); }

__m256d quotients_of(const Block& b) { return _mm256_div_pd(b.powers, b.divisors); }

// A block and its last power.
struct Follow {
    Block block;
    double last;
};

// The steps of Powers::chain, with the last power in register a: the power
// before the block and the first three of the block put together in before,
// and a moved on to the block's last power.
#define LNSERIES_CHAIN_STEPS(a)                                                                    \
    "vmovapd " a ", %[previous]\n\t"                                                               \
    "vmulsd %[f], " a ", " a "\n\t"                                                                \
    "vunpcklpd " a ", %[previous], %[first_pair]\n\t"                                              \
    "vmulsd %[f], " a ", " a "\n\t"                                                                \
    "vmovapd " a ", %[second_pair]\n\t"                                                            \
    "vmulsd %[f], " a ", " a "\n\t"                                                                \
    "vunpcklpd " a ", %[second_pair], %[second_pair]\n\t"                                          \
    "vmulsd %[f], " a ", " a "\n\t"                                                                \
    "vinsertf128 $1, %[second_pair], %t[first_pair], %[before]"

// The running power, four stored powers at a time.
class Powers {
public:
    explicit Powers(double x) : step_(x), x_(x), factor_(-x) {}

    const PowerStep<Product>& step() const { return step_; }

    // The block of the indices from first on, whose first power is a.
    Follow start(double first, double a) const { return chain(divisors_from(first), a); }

    // The powers of a block as the chain gives them, before their test: the
    // power before the block in the first lane, its first three powers in the
    // others (its last is where the chain stands).
    struct Pending {
        __m256d before;
    };

    // The pending powers of the block after the one whose last power is last
    // (in the lowest lane), which becomes this block's last power.
    //
    // The chain of powers from block to block stays in scalar
    // multiplications: taken from the vector of products below, the last
    // power would wait for it to be put together and taken apart again. And
    // it is written out, so that each product goes straight into the next in
    // one register: left to itself, the compiler moves the chain between
    // registers with merging moves, each a cycle more on it. last is a
    // vector for the same reason: a double between blocks is moved that way
    // too. Each is the binary64 product p * factor_, rounded once, as the
    // multiplication in C++ is.
    Pending chain(__m128d& last) const
    {
        __m128d previous, first_pair, second_pair;
        Pending p;
        asm(LNSERIES_CHAIN_STEPS("%[a]")
            : [a] "+x"(last), [previous] "=&x"(previous), [first_pair] "=&x"(first_pair),
              [second_pair] "=&x"(second_pair), [before] "=x"(p.before)
            : [f] "x"(factor_));
        return p;
    }

#if defined(LNSERIES_CHAIN_IN_XMM7)
    // The same for the last power held in xmm7 (see HeldPower).
    Pending chain_in_xmm7() const
    {
        __m128d previous, first_pair, second_pair;
        Pending p;
        asm volatile(LNSERIES_CHAIN_STEPS("%%xmm7")
                     : [previous] "=&x"(previous), [first_pair] "=&x"(first_pair),
                       [second_pair] "=&x"(second_pair), [before] "=x"(p.before)
                     : [f] "x"(factor_));
        return p;
    }
#endif

    // The block of b's divisors from its pending powers: the four binary64
    // products and their quotients. True when each product passes the test
    // of PowerStep::next, made on all four at once, or the same test for
    // small products; otherwise (a product near a midpoint) the block is to
    // be formed again by redo.
    bool complete(const Pending& p, Block& b) const
    {
        fill(p, b);
        return exact_enough(p.before, b.powers) || small_exact_enough(p.before, b.powers);
    }

    // complete in two parts: the products and quotients, then one of its
    // tests (true when it passes), the one for small products where they
    // are small. Either passing is complete passing.
    void fill(const Pending& p, Block& b) const
    {
        multiply(p, b);
        b.quotients = quotients_of(b);
    }

    // fill's first step: the products alone.
    void multiply(const Pending& p, Block& b) const { b.powers = _mm256_mul_pd(p.before, splat(factor_)); }

    bool passes(const Pending& p, const Block& b, bool small) const
    {
        return small ? small_exact_enough(p.before, b.powers) : exact_enough(p.before, b.powers);
    }

    // Whether the powers from last on are better served by the test for
    // small products: those within 2^60 of the smallest product that
    // exact_enough takes (powers never grow). Either test is sound for any
    // product; this only picks the one that will pass.
    static bool small_from(__m128d last) { return !(std::fabs(_mm_cvtsd_f64(last)) >= kSmallPowers); }

    // The block complete refused, one power at a time, and its last power.
    Follow redo(const Pending& p, const Block& b) const
    {
        return follow_rarely(x_, _mm256_cvtsd_f64(p.before), _mm256_cvtsd_f64(b.divisors));
    }

    // The block of b's divisors after the one whose last power is last, which
    // becomes this block's last power.
    void form(Block& b, __m128d& last) const
    {
        const Pending p = chain(last);
        if (complete(p, b)) [[likely]] return;
        const Follow f = redo(p, b);
        b = f.block;
        last = _mm_set_sd(f.last);
    }

private:
    static constexpr double kPerBinade = PowerStep<Product>::kMarginPerBinade;
    static constexpr double kSmallPowers = Product::kSmallestExact * 0x1p60;

    static __m256d binade(__m256d v)
    {
        return _mm256_and_pd(v, _mm256_castsi256_pd(splat_bits(0x7FF0000000000000)));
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

    // redo's block one power at a time, from the power before it. With
    // x alone (a Powers of its own), so that the loop's Powers stays in its
    // registers.
    [[gnu::noinline, gnu::cold]] static Follow follow_rarely(double x, double last, double first)
    {
        const Powers powers(x);
        return powers.chain(divisors_from(first), powers.step_.next(last));
    }

    Follow chain(__m256d divisors, double a) const
    {
        const double a1 = step_.next(a);
        const double a2 = step_.next(a1);
        const double a3 = step_.next(a2);
        const __m256d powers = _mm256_setr_pd(a, a1, a2, a3);
        return Follow{Block{powers, divisors, _mm256_div_pd(powers, divisors)}, a3};
    }

    PowerStep<Product> step_;
    double x_;
    double factor_;
};

// The chain's last power while an inner loop of the blocks runs (see the
// loops below). On x86-64 the compiler keeps it in one of its sixteen vector
// registers from block to block. Of the eight of 32-bit x86 it keeps none
// for it: a store and a load each block would lengthen the chain, the loop's
// one wait, by more than a third. There GCC builds this file with xmm7 out
// of its own use (-ffixed-xmm7, with LNSERIES_CHAIN_IN_XMM7 defined), and the
// power stays in xmm7 while the inner loop runs: the loop calls nothing
// outside this file, and nothing in it touches xmm7. The power goes back to
// a variable as the loop leaves.
class HeldPower {
public:
#if defined(LNSERIES_CHAIN_IN_XMM7)
    explicit HeldPower(__m128d last) { asm volatile("vmovapd %0, %%xmm7" : : "x"(last)); }

    Powers::Pending chain(const Powers& powers) { return powers.chain_in_xmm7(); }

    __m128d release()
    {
        __m128d last;
        asm volatile("vmovapd %%xmm7, %0" : "=x"(last));
        return last;
    }
#else
    explicit HeldPower(__m128d last) : last_(last) {}

    Powers::Pending chain(const Powers& powers) { return powers.chain(last_); }

    __m128d release() { return last_; }

private:
    __m128d last_;
#endif
};

// The running sum's state while blocks of four terms go into it: its offset
// and span in general registers, its units on all four lanes; the
// RunningSum holds it between.
//
// Each sum on the way must stay in the binade (0 <= offset < span), as
// RunningSum::add's test after each term asks. The magnitudes of the powers
// never grow and the indices do, so neither do those of the quotients
// (rounded monotonically) nor, while the units stay, those of the terms in
// units, t = d / u (scaled exactly). add_large takes a block when each
// step, the integer m nearest to t, and each partial sum of them is within
// bound = 4 |m_0| of zero (rounded to nearest, the same way for both signs:
// |m_j| <= |m_0|), and the offset has that much room on both sides; bound
// stays for the blocks of add after it. The step of a term add takes is the
// integer m_j nearest to t'_j, t_j rounded to 512ths, which is no
// half-integer there; and none is larger in magnitude than the m_r of
// add_large for an earlier term r: |m_j| > |m_r| would give |t_r| <= |m_r|
// + 1/2 <= |m_j| - 1/2 <= |t'_j| - 2^-9 <= |t_j| - 2^-10, against |t_j| <=
// |t_r|. So a block of add, after add_large took the bound, stays in the
// binade after each of its terms while offset - bound >= 0 and offset +
// bound < span: offset - bound < span - 2 bound (width), read as unsigned,
// tests both. A block after load has no bound yet (width 0).
class SumLanes {
public:
    explicit SumLanes(const RunningSum& s) { load(s); }

    void load(const RunningSum& s)
    {
        offset_ = s.offset();
        span_ = s.span();
        bound_ = 0;
        width_ = 0;
        units_ = splat(s.units());
    }

    void store(RunningSum& s) const { s.move_to(offset_); }

    // The add of the walk and of the tolerance loops: adds the four terms
    // of b when allowed, each in its lane's range (set by watch: above the
    // tolerance, for the walk changing the sum, and taken by the fixed-point
    // form of RunningSum::add), none near a tie of that form, the last one
    // above tail where tail_tested, and the block has room; true then. False,
    // with nothing changed, when any of them is not.
    //
    // RunningSum::add on four lanes, in integers. d * units is exact (a
    // scaling by a power of two, or by 0 outside a binade, of |d| <= 1, far
    // from overflow: 1 / u <= 2^951), so the one fused operation rounds as
    // add's product and sum do and gives its bits of `shifted`. Less the
    // bits of the shift and plus 2^50 (modulo 2^64), that is add's fixed +
    // 2^50, here `biased`: add's `small` is biased < 2^51, its `clear` the
    // low 9 bits of biased not all zero (2^50 is a multiple of 2^9: the low
    // bits of the shift's bits tell a tie), and its m is (biased >> 9) -
    // 2^41.
    template <bool tail_tested>
    bool add(const Block& b, bool allowed, double tail = kNoTolerance)
    {
        __m256i whole;
        const bool taken = accepts<tail_tested>(b, tail, whole);
        if (!has_room()) [[unlikely]] return false;
        if (!allowed) [[unlikely]] return false;
        if (!taken) [[unlikely]] return false;
        offset_ += steps_of(whole, 1);
        return true;
    }

    // The lane test of add alone: true when each term of b is in its
    // lane's range and none near a tie (and, where tail_tested, above tail:
    // the last, the smallest, decides), whole then the terms' whole 512ths,
    // less their lanes' lowest values.
    template <bool tail_tested>
    bool accepts(const Block& b, double tail, __m256i& whole) const
    {
        const __m256i bits =
            _mm256_castpd_si256(_mm256_fmadd_pd(b.quotients, units_, splat(RunningSum::kFixedShift)));
        // biased less the lane's lowest accepted value, moved by 2^63.
        const __m256i placed = _mm256_sub_epi64(bits, lowest_);
        const __m256i outside = _mm256_cmpgt_epi64(placed, widths_);
        whole = _mm256_and_si256(placed, splat_bits(~std::uint64_t{RunningSum::kFractionMask}));
        // A tie is a biased with no fraction (see add). The lowest values
        // are whole numbers of steps (see watch), so placed has the fraction
        // of biased, and a tie is a placed equal to its whole 512ths. A lane
        // that takes nothing is refused by its width, whatever its fraction.
        const __m256i tie = _mm256_cmpeq_epi64(placed, whole);
        __m256i refused = _mm256_or_si256(outside, tie);
        // The last term is the smallest (see SumLanes): the others are above
        // the tolerance when it is.
        if constexpr (tail_tested)
            refused = _mm256_or_si256(refused, _mm256_castpd_si256(_mm256_cmp_pd(
                                                   magnitude(b.quotients), splat(tail), _CMP_NGT_UQ)));
        return _mm256_testz_si256(refused, refused);
    }

    // The blocks of add that are certain to have room, up to most: with
    // offset o, bound b > 0 and each block moving the offset by at most b,
    // the j-th after this one (from 0) starts within j b of o, and has room
    // when (j + 1) b <= o and o + (j + 1) b < span. With a bound of 0 no
    // later term moves the offset.
    std::uint32_t room_for(std::uint32_t most) const
    {
        if (most == 0 || !has_room()) return 0;
        if (bound_ == 0) return most;
        const std::uint64_t nearest_edge = std::min(offset_, span_ - 1 - offset_);
        // most * bound_ < 2^62, and nearest_edge < 2^52.
        if (nearest_edge >= most * bound_) return most;
        // Below most: the quotient in binary64 (exact operands), which may
        // round up to the next whole number.
        auto blocks = static_cast<std::uint32_t>(static_cast<double>(nearest_edge) / static_cast<double>(bound_));
        if (blocks * bound_ > nearest_edge) --blocks;
        return blocks;
    }

    // The whole 512ths of blocks the lane test took, added up lane by lane:
    // the blocks then go into the sum all at once, by settle.
    void gather(__m256i whole) { gathered_ = _mm256_add_epi64(gathered_, whole); }

    void settle(std::uint32_t blocks)
    {
        if (blocks == 0) return;
        offset_ += steps_of(gathered_, blocks);
        gathered_ = _mm256_setzero_si256();
    }

    // add's ranges for the walk of x with the tolerance limit
    // (kNoTolerance for none) and the sum as loaded. In 512ths, fixed =
    // biased - 2^50 = 512 t' + 256 for the term t' = t rounded to 512ths
    // (|t - t'| <= 2^-10). With L = limit / u, a lane whose term has the
    // sum's sign (t > 0) is taken from fixed >= floor(512 L) + 258, which
    // gives t >= (fixed - 256.5) / 512 > L, and from fixed >= 512 (m >= 1),
    // up to 2^50 - 1 (|t| < 2^41); a lane of the other sign from
    // fixed <= 254 - ceil(512 L) (t < -L) and fixed <= -1 (m <= -1), down to
    // -2^50. Each lowest value is rounded up to a whole number of steps
    // (fewer terms taken, the same ones added), so that less it the steps
    // keep whole 512ths and a tie no fraction (see accepts). Which sign a
    // lane's term has follows from x and the lane's place (the powers of
    // x > 0 alternate, positive at odd indices; those of x < 0 are all
    // negative) and the sum's sign; a lane whose term turns out otherwise
    // is only refused. So is every lane when L is so large
    // that none of these terms can be above it, or outside a binade.
    //
    // first is the index of the first lane of each block. The tolerance
    // loops (not each_changes) take terms that leave the sum as it is too:
    // the same ranges serve them when L >= 1/2, as each term above L then
    // changes the sum anyway. Below, each lane takes the whole range of the
    // fixed-point form (-2^50 <= fixed < 2^50, as RunningSum::add), and the
    // tolerance is left to the tolerance test of accepts; watch
    // returns that tolerance, or kNoTolerance when the ranges test it.
    double watch(double x, double limit, std::uint32_t first, bool each_changes)
    {
        constexpr std::int64_t kHalfRange = std::int64_t{1} << 50;
        const double units = _mm256_cvtsd_f64(units_);
        const double scaled = std::fmax(limit, 0.0) * std::fabs(units);
        alignas(32) std::uint64_t lowest[kBlockSize];
        alignas(32) std::uint64_t widths[kBlockSize];
        const bool empty = units == 0.0 || !(scaled < 0x1p40);
        const bool whole_range = !empty && !each_changes && scaled < 0.5;
        const auto l = static_cast<std::int64_t>(std::floor(512 * scaled));
        const auto l_up = static_cast<std::int64_t>(std::ceil(512 * scaled));
        lowest_sum_ = 0;
        for (int j = 0; j < kBlockSize; ++j) {
            if (empty) {
                // Only a NaN would be taken: shifted never is one.
                lowest[j] = kNaNBits + (std::uint64_t{1} << 63);
                widths[j] = std::uint64_t{1} << 63;
                continue;
            }
            const bool power_positive = x > 0.0 && (first + j) % 2 == 1;
            const bool towards_sum = power_positive == (units > 0.0);
            std::int64_t low, high;
            if (whole_range) {
                low = -kHalfRange;
                high = kHalfRange - 1;
            } else if (towards_sum) {
                const std::int64_t least = std::max<std::int64_t>(512, l + 258);
                low = (least + 511) / 512 * 512;
                high = kHalfRange - 1;
            } else {
                low = -kHalfRange;
                high = std::min<std::int64_t>(-1, 254 - l_up);
            }
            const std::uint64_t low_biased = static_cast<std::uint64_t>(low + kHalfRange);
            const std::uint64_t high_biased = static_cast<std::uint64_t>(high + kHalfRange);
            lowest[j] = kBiasedShiftBits + low_biased - (std::uint64_t{1} << 63);
            widths[j] = (high_biased - low_biased) ^ (std::uint64_t{1} << 63);
            lowest_sum_ += low_biased;
        }
        lowest_ = _mm256_load_si256(reinterpret_cast<const __m256i*>(lowest));
        widths_ = _mm256_load_si256(reinterpret_cast<const __m256i*>(widths));
        return whole_range ? limit : kNoTolerance;
    }

    // The same with RunningSum's test for large terms (add_large with the
    // fused distance, whose argument holds for any term below 2^51 units)
    // on each of them in turn instead of the fixed-point form: for the
    // terms near a tie of that form, and those too large for it. Takes the
    // bound from the first term.
    template <bool each_changes>
    bool add_large(const Block& b, __m256d limit, bool allowed)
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
        taken = _mm256_and_pd(taken, _mm256_cmp_pd(magnitude(b.quotients), limit, _CMP_GT_OQ));
        if (!all_lanes(taken) || !allowed) return false;
        // |m_0| < 2^51, a whole number: the bound (below 2^53) and the width
        // are exact.
        bound_ = kBlockSize * static_cast<std::uint64_t>(_mm256_cvtsd_f64(magnitude(m)));
        width_ = span_ > 2 * bound_ ? span_ - 2 * bound_ : 0;
        if (!has_room()) return false;
        // The four m added in pairs, then to the offset: whole numbers,
        // |m| < 2^51, so each sum is exact and so is the conversion.
        const __m128d pairs = _mm_add_pd(_mm256_castpd256_pd128(m), _mm256_extractf128_pd(m, 1));
        const double total = _mm_cvtsd_f64(_mm_add_sd(pairs, _mm_unpackhi_pd(pairs, pairs)));
        offset_ += static_cast<std::uint64_t>(static_cast<std::int64_t>(total));
        return true;
    }

private:
    static constexpr std::uint64_t kBiasedShiftBits = RunningSum::kFixedShiftBits - RunningSum::kFixedLimit;
    static constexpr std::uint64_t kZeroSteps = RunningSum::kFixedLimit >> RunningSum::kFractionBits;
    // The bits of a NaN, which no term in units is.
    static constexpr std::uint64_t kNaNBits = 0x7FF8000000000001;

    // The steps of the given number of blocks, from the sum of their whole
    // 512ths. Each lane's whole 512ths are its accepted value, below 2^51,
    // plus 2^63; the 2^63 of the four lanes cancel modulo 2^64, and with
    // the lowest values (below 2^51 a lane) a block comes to less than
    // 2^54, a whole number of 512ths. The sum of at most kMostBlocks of them
    // is thus exact, and so is its shift.
    std::uint64_t steps_of(__m256i whole, std::uint32_t blocks) const
    {
        return ((lane_sum(whole) + blocks * lowest_sum_) >> RunningSum::kFractionBits) -
               blocks * (kBlockSize * kZeroSteps);
    }

    // Room for a block of four terms after the one the bound was taken
    // from (see above).
    bool has_room() const { return offset_ - bound_ < width_; }

    std::uint64_t offset_;
    std::uint64_t span_;
    std::uint64_t bound_;
    std::uint64_t width_;
    __m256d units_;
    __m256i lowest_;
    __m256i widths_;
    std::uint64_t lowest_sum_ = 0;
    __m256i gathered_ = _mm256_setzero_si256();
};

// The most blocks gathered before they go into the sum: below 2^10 keeps
// the sum of their 512ths below 2^64 (see SumLanes::steps_of).
constexpr std::uint32_t kMostBlocks = 512;

__m256d next_divisors(const Block& b) { return _mm256_add_pd(b.divisors, splat(kBlockSize)); }

__m256d divisors_before(const Block& b) { return _mm256_sub_pd(b.divisors, splat(kBlockSize)); }

// Whether the walk's block from term i on leaves out term n, and how many
// blocks from there on do.
bool before_term(std::int32_t n, std::int32_t i) { return n - i >= kBlockSize; }

std::uint32_t blocks_before_term(std::int32_t n, std::int32_t i)
{
    return before_term(n, i) ? static_cast<std::uint32_t>(n - i) / kBlockSize : 0;
}

// Whether a tolerance loop's block from index k on has no check of the
// index due among its terms, and how many blocks from there on have none.
bool before_check(std::uint32_t k) { return (k & kIndexCheckMask) <= kIndexCheckMask - kBlockSize; }

std::uint32_t blocks_before_check(std::uint32_t k)
{
    return before_check(k) ? (kIndexCheckMask - (k & kIndexCheckMask)) / kBlockSize : 0;
}

// What the walk keeps between the blocks it takes one term at a time, out
// of the registers of its loop: the sum, the early end, the tolerance watch.
struct WalkRest {
    WalkRest(NTermWalk& walk, double x, std::int32_t n, double e, double reduced_e)
        : walk(walk), powers(x), s1(0.0), end(x), watch(walk, e, reduced_e), n(n)
    {
    }

    // The terms from i on, one at a time, s1 stored: true when the walk ends
    // with one of them.
    [[gnu::noinline, gnu::cold]] bool take(Block b, std::int32_t i)
    {
        const Terms t(b);
        for (int j = 0; j < kBlockSize; ++j) {
            if (walk_step<Product>(s1, end, watch, t.quotient[j], t.power[j], i + j, t.divisor[j], n)) {
                end_walk(walk, s1, powers.step(), t.power[j], i + j);
                return true;
            }
        }
        return false;
    }

    NTermWalk& walk;
    const Powers powers;
    RunningSum s1;
    EarlyEnd end;
    ToleranceWatch watch;
    std::int32_t n;
};

// The same for the tolerance loop.
struct ToleranceRest {
    ToleranceRest(double x, double e, double start) : powers(x), x(x), e(e), sum(start) {}

    // The terms from k on, one at a time, sum stored (k advanced past each
    // term taken): true when the loop ends before one of them, its state
    // then in st.
    [[gnu::noinline, gnu::cold]] bool take(Block b, std::uint32_t k, ToleranceState& st)
    {
        const Terms t(b);
        for (int j = 0; j < kBlockSize; ++j) {
            if (!tolerance_step<Product>(sum, k, t.quotient[j], t.power[j], t.divisor[j], powers.step(), x, e)) {
                st = ToleranceState{sum.value(), t.power[j], static_cast<std::int32_t>(k)};
                return true;
            }
        }
        return false;
    }

    const Powers powers;
    double x;
    double e;
    RunningSum sum;
};

} // namespace

// The blocks in flight, each a step of the loop further on: block, whose
// sum is next (its quotients were formed a step ago); next, whose powers the
// chain gave a step ago (pending), which is tested and divided now; and
// the chain itself, which gives the powers of the block after next (after)
// now. So no step waits for the one before it: the sum waits for a division
// begun a step earlier, the test and the division for products made a step
// earlier, and only the chain of multiplications runs from step to step.
// Forming a power or a quotient has no effect beyond its value, so those of
// terms the loop does not reach are only work thrown away. The
// blocks are variables of each loop, and the steps are written out in it:
// the compiler keeps a block in memory once a function takes it by
// reference, or an object of them all.
//
// The blocks that go at once are taken by an inner loop with no call in it
// (around a call the compiler would keep the chain in memory), the chain's
// last power held in a register (HeldPower); it leaves at
// the first block whose powers or sum need more, which the outer loop sees
// to, and goes on. The inner loop keeps to a budget of blocks set as it
// starts: as many as have room in the sum's binade for certain
// (SumLanes::room_for) and come before the loop's next test of the index
// (term n for the walk, the index check for the tolerance loops), so that
// it tests neither for each block. It gathers their steps on the lanes and
// adds them to the sum as it leaves (SumLanes::settle), and it tests the
// products with one of the tests of Powers::complete, the one for small
// products once the powers are small; the outer loop tries the other.
// Inside it, next is divided at the end of the step, as it becomes block,
// and block keeps only its powers and quotients: its divisors, four below
// next's, are set again as the loop leaves. So no step copies a whole
// block into another, which went through the frame where registers ran
// short.
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    NTermWalk walk;
    const Powers powers(x);
    WalkRest rest(walk, x, n, e, reduced_e);
    SumLanes lanes(rest.s1);
    lanes.watch(x, rest.watch.limit(), 1, true); // the walk's blocks start at 1, 5, 9, ...
    __m256d limit = splat(rest.watch.limit());
    Block block;
    block.divisors = divisors_from(1.0);
    __m128d last = _mm_set_sd(-1.0); // the power before the first
    powers.form(block, last);
    Block next;
    next.divisors = next_divisors(block);
    Powers::Pending pending = powers.chain(last);
    for (std::int32_t i = 1;;) {
        Powers::Pending after;
        bool formed;
        // Blocks of four terms above the tolerance watched, each changing
        // s1, none of them term n: nothing for the watch or the early end to
        // see.
        const std::uint32_t budget = lanes.room_for(std::min(blocks_before_term(n, i), kMostBlocks));
        std::uint32_t taken = 0;
        const bool small = Powers::small_from(last);
        bool refused = false;
        HeldPower held(last);
        for (;;) {
            after = held.chain(powers);
            powers.multiply(pending, next);
            formed = powers.passes(pending, next, small);
            if (!formed) [[unlikely]] break;
            if (taken == budget) [[unlikely]] break;
            __m256i whole;
            refused = !lanes.accepts<false>(block, kNoTolerance, whole);
            if (refused) [[unlikely]] break;
            lanes.gather(whole);
            ++taken;
            block.powers = next.powers;
            block.quotients = quotients_of(next);
            next.divisors = next_divisors(next);
            pending = after;
        }
        next.quotients = quotients_of(next);
        block.divisors = divisors_before(next);
        last = held.release();
        lanes.settle(taken);
        i += static_cast<std::int32_t>(taken * kBlockSize);
        if (taken != 0) rest.end.after_changes();
        if (!formed && !powers.passes(pending, next, !small)) {
            const Follow f = powers.redo(pending, next);
            next = f.block;
            last = _mm_set_sd(f.last);
            after = powers.chain(last);
        }
        const bool allowed = before_term(n, i);
        // A block the lane test refused goes to add_large at once.
        if ((!refused && lanes.add<false>(block, allowed)) || lanes.add_large<true>(block, limit, allowed)) {
            rest.end.after_changes();
        } else {
            lanes.store(rest.s1);
            if (rest.take(block, i)) return walk;
            lanes.load(rest.s1);
            lanes.watch(x, rest.watch.limit(), 1, true);
            limit = splat(rest.watch.limit());
        }
        block = next;
        next.divisors = next_divisors(block);
        pending = after;
        i += kBlockSize;
    }
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    const Powers powers(x);
    ToleranceRest rest(x, e, st.sum);
    SumLanes lanes(rest.sum);
    const __m256d limit = splat(e);
    auto k = static_cast<std::uint32_t>(st.k); // st.k >= 1; at most 2^31 here
    double tail = lanes.watch(x, e, k, false);
    const Follow first = powers.start(st.k, st.a);
    Block block = first.block;
    __m128d last = _mm_set_sd(first.last);
    Block next;
    next.divisors = next_divisors(block);
    Powers::Pending pending = powers.chain(last);
    for (;;) {
        Powers::Pending after;
        bool formed;
        const std::uint32_t budget = lanes.room_for(std::min(blocks_before_check(k), kMostBlocks));
        std::uint32_t taken = 0;
        const bool small = Powers::small_from(last);
        bool refused = false;
        HeldPower held(last);
        for (;;) {
            after = held.chain(powers);
            powers.multiply(pending, next);
            formed = powers.passes(pending, next, small);
            if (!formed) [[unlikely]] break;
            if (taken == budget) [[unlikely]] break;
            __m256i whole;
            refused = !lanes.accepts<true>(block, tail, whole);
            if (refused) [[unlikely]] break;
            lanes.gather(whole);
            ++taken;
            block.powers = next.powers;
            block.quotients = quotients_of(next);
            next.divisors = next_divisors(next);
            pending = after;
        }
        next.quotients = quotients_of(next);
        block.divisors = divisors_before(next);
        last = held.release();
        lanes.settle(taken);
        k += taken * kBlockSize;
        if (!formed && !powers.passes(pending, next, !small)) {
            const Follow f = powers.redo(pending, next);
            next = f.block;
            last = _mm_set_sd(f.last);
            after = powers.chain(last);
        }
        const bool allowed = before_check(k);
        if (!(!refused && lanes.add<true>(block, allowed, tail)) && !lanes.add_large<false>(block, limit, allowed)) {
            lanes.store(rest.sum);
            if (rest.take(block, k, st)) return st;
            lanes.load(rest.sum);
            tail = lanes.watch(x, e, k, false);
        }
        block = next;
        next.divisors = next_divisors(block);
        pending = after;
        k += kBlockSize;
    }
}

} // namespace lnseries::fast::four_term

LNSERIES_END_AVX2_FMA

#endif
