// The form of the loops the dispatch picks, against the processor's own
// report of its features (CPUID, read here without the program's test).
#include "extended/processor.h"
#include "series/dispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(LNSERIES_X86)
#include <cpuid.h>
#endif

namespace lnseries {
namespace {

#if defined(LNSERIES_WASM)
constexpr bool kWebAssembly = true;
#else
constexpr bool kWebAssembly = false;
#endif

// AVX2 and FMA in the processor, and the vector registers' upper halves
// saved by the system (XCR0 bits 1 and 2).
bool cpuid_avx2_fma()
{
#if defined(LNSERIES_X86)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool fma = c & (1u << 12), osxsave = c & (1u << 27), avx = c & (1u << 28);
    if (!fma || !osxsave || !avx) return false;
    std::uint32_t xcr0, xcr0_high;
    asm volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
    if ((xcr0 & 6) != 6) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return b & (1u << 5);
#else
    return false;
#endif
}

// AVX-512 F, DQ and VL in the processor (CPUID leaf 7: EBX bits 16, 17 and
// 31), and their registers saved by the system (XCR0 bits 5 to 7, the
// masks and the upper zmm registers): x86-64 only.
bool cpuid_avx512()
{
#if defined(LNSERIES_X86_64)
    if (!cpuid_avx2_fma()) return false;
    unsigned a, b, c, d;
    std::uint32_t xcr0, xcr0_high;
    asm volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
    if ((xcr0 & 0xE0) != 0xE0) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const std::uint32_t f_dq_vl = (1u << 16) | (1u << 17) | (1u << 31);
    return (b & f_dq_vl) == f_dq_vl;
#else
    return false;
#endif
}

// An AMD processor of family 26 (Zen 5) or later: the one measured faster
// with the AVX-512 loops than with the AVX2 ones.
bool cpuid_amd_family_26_on()
{
#if defined(LNSERIES_X86)
    unsigned a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d)) return false;
    char vendor[13] = {};
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    if (std::strcmp(vendor, "AuthenticAMD") != 0 || !__get_cpuid(1, &a, &b, &c, &d)) return false;
    const unsigned family = (a >> 8) & 0xF;
    return (family == 0xF ? family + ((a >> 20) & 0xFF) : family) >= 26;
#else
    return false;
#endif
}

TEST(SeriesDispatchTest, PicksTheVectorFormTheProcessorRunsFastest)
{
    const std::string form = loop_form_name(dispatched_form());
    std::printf("the sums run the %s form\n", form.c_str());
    if (!processor::kBinary64Arithmetic) {
        EXPECT_EQ(form, "reference");
    } else if (kWebAssembly) {
        // The tests link the SIMD128 module's form.
        EXPECT_EQ(form, "simd128");
    } else if (cpuid_avx512() && cpuid_amd_family_26_on()) {
        EXPECT_EQ(form, "avx512");
    } else if (cpuid_avx2_fma()) {
        EXPECT_EQ(form, "avx2_fma");
    } else {
        EXPECT_EQ(form, processor::kFastFma ? "fused" : "split");
    }
}

} // namespace
} // namespace lnseries
