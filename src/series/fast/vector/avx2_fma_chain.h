// The running power of the AVX2 loops from block to block: four binary64
// products a := a * f in a row, each rounded once as the multiplication in
// C++ is, and the block's lanes put together from them; in asm or in
// intrinsics (LNSERIES_POWER_CHAIN: the same bits), and held in a register
// of its own through an inner loop. Why each: doc/fast-loops.md, "The
// chain and its register".
#pragma once

#include <immintrin.h>

// The register that holds the last power through the inner loops, where the
// build leaves one to them (ChainRegister).
#if defined(LNSERIES_CHAIN_INTRINSICS)
#elif defined(LNSERIES_CHAIN_IN_XMM7)
#define LNSERIES_CHAIN_REGISTER "xmm7"
#elif defined(LNSERIES_CHAIN_IN_XMM15)
#define LNSERIES_CHAIN_REGISTER "xmm15"
#endif

namespace lnseries::fast::avx2_fma {
namespace {

// The steps of the chain with the last power in register a, which holds p0
// on entry; f is the factor. Lane by lane:
//   previous    = p0
//   a           = p1 = p0 * f
//   first_pair  = {p0, p1}
//   a           = p2 = p1 * f
//   second_pair = {p2, .}
//   a           = p3 = p2 * f
//   second_pair = {p2, p3}
//   a           = p4 = p3 * f       (the block's last power)
//   before      = {p0, p1, p2, p3}  (first_pair low, second_pair high)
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

struct Avx2FmaChain {
    // The chain's last power, in the lowest lane.
    using Last = __m128d;

    static Last hold(double a) { return _mm_set_sd(a); }
    static double value(Last last) { return _mm_cvtsd_f64(last); }

    // From last = p0: the lanes {p0, p1, p2, p3} of the powers before the
    // products of a block (see BlockPowers::Pending), and last moved on to
    // p4, each p(j+1) = p(j) * f.
    static __m256d steps_in_asm(Last& last, double f)
    {
        __m128d previous, first_pair, second_pair;
        __m256d before;
        asm(LNSERIES_CHAIN_STEPS("%[a]")
            : [a] "+x"(last), [previous] "=&x"(previous), [first_pair] "=&x"(first_pair),
              [second_pair] "=&x"(second_pair), [before] "=x"(before)
            : [f] "x"(f));
        return before;
    }

    static __m256d steps_in_intrinsics(Last& last, double f)
    {
        const double p0 = _mm_cvtsd_f64(last);
        const double p1 = p0 * f;
        const double p2 = p1 * f;
        const double p3 = p2 * f;
        last = _mm_set_sd(p3 * f);
        return _mm256_setr_pd(p0, p1, p2, p3);
    }

    static __m256d steps(Last& last, double f)
    {
#if defined(LNSERIES_CHAIN_INTRINSICS)
        return steps_in_intrinsics(last, f);
#else
        return steps_in_asm(last, f);
#endif
    }

#if defined(LNSERIES_CHAIN_REGISTER)
    // steps_in_asm for the last power held in the chain register.
    static __m256d steps_in_register(double f)
    {
        __m128d previous, first_pair, second_pair;
        __m256d before;
        asm volatile(LNSERIES_CHAIN_STEPS("%%" LNSERIES_CHAIN_REGISTER)
                     : [previous] "=&x"(previous), [first_pair] "=&x"(first_pair),
                       [second_pair] "=&x"(second_pair), [before] "=x"(before)
                     : [f] "x"(f));
        return before;
    }
#endif

    // The chain's last power while an inner loop of the blocks runs, in
    // the register the build leaves to it (LNSERIES_CHAIN_REGISTER), or in
    // a variable. Invariant: between the constructor and release() the loop
    // calls nothing, and nothing in it touches that register
    // (tools/check-held-power checks the built code). The power goes back
    // to a variable as the loop leaves.
    class ChainRegister {
    public:
#if defined(LNSERIES_CHAIN_REGISTER)
        explicit ChainRegister(Last last) { asm volatile("vmovapd %0, %%" LNSERIES_CHAIN_REGISTER : : "x"(last)); }

        __m256d steps(double f) { return steps_in_register(f); }

        Last release()
        {
            Last last;
            asm volatile("vmovapd %%" LNSERIES_CHAIN_REGISTER ", %0" : "=x"(last));
            return last;
        }
#else
        explicit ChainRegister(Last last) : last_(last) {}

        __m256d steps(double f) { return Avx2FmaChain::steps(last_, f); }

        Last release() { return last_; }

    private:
        Last last_;
#endif
    };
};

#undef LNSERIES_CHAIN_STEPS

} // namespace
} // namespace lnseries::fast::avx2_fma
