#include "extended/processor.h"

#if defined(LNSERIES_X86)
#include <cpuid.h>
#endif

namespace lnseries::processor {
namespace {

#if defined(LNSERIES_X86)
// The vendor is AMD, and its family (with the extended family) is at least
// `family`.
bool amd_family_from(unsigned family)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return false;
    // "AuthenticAMD", four characters a register, in the order ebx, edx, ecx.
    const bool amd = ebx == 0x68747541 && edx == 0x69746E65 && ecx == 0x444D4163;
    if (!amd || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const unsigned base = (eax >> 8) & 0xF;
    const unsigned extended = (eax >> 20) & 0xFF;
    return (base == 0xF ? base + extended : base) >= family;
}
#endif

} // namespace

bool has_avx2_fma()
{
#if defined(LNSERIES_X86)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

bool has_avx512()
{
#if defined(LNSERIES_X86)
    static const bool has = has_avx2_fma() && __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return has;
#else
    return false;
#endif
}

bool prefers_avx512()
{
#if defined(LNSERIES_X86)
    // Family 26 (0x1A): Zen 5, whose 512-bit units are full width.
    static const bool prefers = has_avx512() && amd_family_from(0x1A);
    return prefers;
#else
    return false;
#endif
}

} // namespace lnseries::processor
