// Why a fast form does not run here (fast_loops.h). Built as every other
// file, never for AVX2: the dispatch calls these before it knows that the
// processor has it.
// In context: doc/fast-loops.md, "The table of forms".
#include "series/fast/fast_loops.h"

#include "extended/processor.h"

namespace lnseries::fast {

const char* without_binary64()
{
    return processor::kBinary64Arithmetic ? nullptr : "this build evaluates binary64 in a wider format";
}

const char* without_avx2_fma()
{
    if (const char* why = without_binary64()) return why;
    return processor::kX86 && processor::has_avx2_fma() ? nullptr : "this processor has no AVX2 and fused multiply-add";
}

const char* without_avx512()
{
    if (const char* why = without_binary64()) return why;
    return processor::has_avx512() ? nullptr : "this processor has no AVX-512 F, DQ and VL";
}

const char* avx512_not_faster()
{
    return processor::prefers_avx512() ? nullptr : "the AVX2 loops are faster on this processor";
}

const char* a_test_form() { return "a test form, which runs only where forced"; }

const char* without_fast_fma()
{
    if (processor::kX86) return without_avx2_fma();
    if (const char* why = without_binary64()) return why;
    return processor::kFastFma ? nullptr : "std::fma is no single instruction in this build";
}

} // namespace lnseries::fast
