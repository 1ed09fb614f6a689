// The running power of the AVX2 loops from block to block: four binary64
// products a := a * f in a row, each rounded once as the multiplication in
// C++ is, and the block's lanes put together from them.
//
// The chain stays in scalar multiplications: taken from the vector of the
// block's products, the last power would wait for it to be put together and
// taken apart again. Its steps are written out in asm, so that each product
// goes straight into the next in one register: left to itself, the compiler
// moves the chain between registers with merging moves, each a cycle more on
// it. The last power is a vector for the same reason: a double between
// blocks is moved that way too. The intrinsic form beside it gives the same
// bits (the tests compare the two); the build option LNSERIES_POWER_CHAIN
// picks the one the loops use (LNSERIES_CHAIN_INTRINSICS for the
// intrinsics): asm with GCC, the intrinsics with Clang, which keeps their
// chain in registers but the asm's in memory.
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

    // The chain's last power while an inner loop of the blocks runs (see
    // block_loop.h). Kept in memory, a store and a load each block would
    // lengthen the chain, the loop's one wait, by more than a third. Of the
    // eight vector registers of 32-bit x86 the compiler keeps none for it,
    // and of the sixteen of x86-64 it keeps one or not, as the rest of the
    // loop happens to fall. So GCC builds the file of the inner loops with
    // one register out of its own use (-ffixed-xmm7 with
    // LNSERIES_CHAIN_IN_XMM7 on 32-bit x86, -ffixed-xmm15 with
    // LNSERIES_CHAIN_IN_XMM15 on x86-64: src/CMakeLists.txt), and the power
    // stays in it while the inner loop runs. Invariant: between the
    // constructor and release() the loop calls nothing, and nothing in it
    // touches that register. The power goes back to a variable as the loop
    // leaves.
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
