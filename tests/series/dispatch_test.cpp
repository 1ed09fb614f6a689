// The table of forms and the dispatch's pick from it, against the
// processor's own report of its features (CPUID, read here without the
// program's test), and the refusal of a forced form that cannot run.
#include "extended/processor.h"
#include "series/dispatch.h"
#include "series/reference_loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <span>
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
// masks and the upper zmm registers): x86 only.
bool cpuid_avx512()
{
#if defined(LNSERIES_X86)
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

// The table's vector forms by name, and whether the processor runs each and
// the dispatch may pick it, against CPUID: the AVX2 form exactly where the
// processor has AVX2 and FMA, the AVX-512 one where it has AVX-512 F, DQ
// and VL (x86), picked only on AMD's family 26 and later.
TEST(SeriesDispatchTest, TheVectorFormsRunWhereTheProcessorHasTheirInstructions)
{
    const LoopForm* avx2_fma = find_loop_form("avx2_fma");
    if (!processor::kX86 || kWebAssembly) {
        EXPECT_EQ(avx2_fma, nullptr) << "the AVX2 loops are built for x86 only";
        return;
    }
    ASSERT_NE(avx2_fma, nullptr);
    EXPECT_EQ(avx2_fma->why_not_here() == nullptr, processor::kBinary64Arithmetic && cpuid_avx2_fma());
    EXPECT_TRUE(avx2_fma->dispatch_may_pick());
    const LoopForm* avx512 = find_loop_form("avx512");
#if !defined(LNSERIES_X86)
    EXPECT_EQ(avx512, nullptr) << "the AVX-512 loops are built for x86 only";
    return;
#endif
    ASSERT_NE(avx512, nullptr);
    EXPECT_EQ(avx512->why_not_here() == nullptr, processor::kBinary64Arithmetic && cpuid_avx512());
    EXPECT_EQ(avx512->dispatch_may_pick(), cpuid_avx512() && cpuid_amd_family_26_on());
}

// The program runs the first form of its table that the processor runs and
// that the dispatch may pick here, or the one LNSERIES_FORCE_LOOPS names
// (on this machine, by CPUID: AVX-512 on AMD family 26 and later, else
// AVX2 and FMA, else a one-term form); the
// reference loops, last, run anywhere, and only where binary64 arithmetic
// is wider, no fast form.
TEST(SeriesDispatchTest, PicksTheFirstFormOfTheTableThatRunsHere)
{
    const std::span<const LoopForm* const> forms = loop_forms();
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms.back(), &reference::loops);
    EXPECT_EQ(forms.back()->why_not_here(), nullptr);
    std::set<std::string> names;
    for (const LoopForm* form : forms) EXPECT_TRUE(names.insert(form->name).second) << form->name << " twice";
    const LoopForm& dispatched = dispatched_form();
    std::printf("the sums run the %s form\n", dispatched.name);
    if (const char* forced = forced_loop_form()) {
        EXPECT_STREQ(dispatched.name, forced);
        return;
    }
    const auto first = std::find_if(forms.begin(), forms.end(),
                                    [](const LoopForm* f) { return f->dispatch_may_pick() && f->why_not_here() == nullptr; });
    EXPECT_EQ(&dispatched, *first);
    EXPECT_TRUE(dispatched.dispatch_may_pick());
    if (!processor::kBinary64Arithmetic) {
        EXPECT_EQ(&dispatched, &reference::loops);
    }
    if (kWebAssembly) {
        EXPECT_STREQ(dispatched.name, "simd128") << "the tests link the SIMD128 module's table";
    } else if (processor::kBinary64Arithmetic) {
        const char* expected = cpuid_avx512() && cpuid_amd_family_26_on() ? "avx512"
                               : cpuid_avx2_fma()                         ? "avx2_fma"
                               : processor::kFastFma                      ? "fused"
                                                                          : "split";
        EXPECT_STREQ(dispatched.name, expected);
    }
}

// The choice from a table of forms, one of which cannot run and one a test
// form, with each setting: nothing forced (the test form passed over), a
// form that runs, the test form, one that cannot run, and a name the table
// does not have.
const char* runs() { return nullptr; }
const char* cannot_run() { return "this processor lacks it"; }

TEST(SeriesDispatchTest, ForcingAFormThatCannotRunHereIsRefused)
{
    const LoopForm unable{"unable", cannot_run, nullptr, nullptr};
    const LoopForm tested{"tested", runs, nullptr, nullptr, cannot_run};
    const LoopForm able{"able", runs, nullptr, nullptr};
    const LoopForm last{"last", runs, nullptr, nullptr};
    const LoopForm* const table[] = {&unable, &tested, &able, &last};
    struct Case {
        const char* forced;
        const LoopForm* chosen;
        const char* refusal;
    };
    const Case cases[] = {
        {nullptr, &able, ""},
        {"", &able, ""},
        {"last", &last, ""},
        {"tested", &tested, ""},
        {"unable", nullptr, "LNSERIES_FORCE_LOOPS=unable: this processor lacks it"},
        {"abl", nullptr, "LNSERIES_FORCE_LOOPS=abl: no such form in this build (unable, tested, able, last)"},
    };
    for (const Case& c : cases) {
        const LoopChoice choice = choose_loop_form(table, c.forced);
        EXPECT_EQ(choice.form, c.chosen) << (c.forced ? c.forced : "nothing forced");
        EXPECT_EQ(choice.refusal, c.refusal) << (c.forced ? c.forced : "nothing forced");
    }
}

} // namespace
} // namespace lnseries
