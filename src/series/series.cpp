/*
 * Picks the form of the series loops that suits this build and processor and passes the work on to
 * it. The public functions ask dispatched_form() first, run the reference loops themselves if it
 * names them, and leave the other forms to the fast_ switches. The forms must agree bit for bit,
 * so the choice affects speed and not results. Walks and tolerance loops hand back a state from
 * which a later call can go on.
 */
#include "series/series.h"

#include "extended/extended.h"
#include "extended/processor.h"
#include "series/dispatch.h"
#include "series/extended_steps.h"
#include "series/fast/fast_loops.h"
#include "series/reference_loops.h"

namespace lnseries {
namespace {

// The fast loops need binary64 operations that round once to 53 bits. Where
// the compiler evaluates double expressions in a wider format (x87 code on
// 32-bit x86), the reference loops run instead.
constexpr bool kFastLoops = processor::kBinary64Arithmetic;

// The form must not be reference: having no case here, it would run the split loops through the
// default, as does a form whose case the preprocessor leaves out.
NTermWalk fast_n_term_walk(LoopForm form, double x, std::int32_t n, double e, double reduced_e)
{
    switch (form) {
#if defined(LNSERIES_X86)
    case LoopForm::avx2_fma: return fast::avx2_fma::n_term_walk(x, n, e, reduced_e);
#if defined(LNSERIES_X86_64)
    case LoopForm::avx512: return fast::avx512::n_term_walk(x, n, e, reduced_e);
#endif
#elif defined(LNSERIES_WASM)
    case LoopForm::simd128: return fast::page_module::n_term_walk(x, n, e, reduced_e);
#endif
    case LoopForm::fused: return fast::fused::n_term_walk(x, n, e, reduced_e);
    default: return fast::split::n_term_walk(x, n, e, reduced_e);
    }
}

NTermWalk fast_resume_n_term_walk(LoopForm form, double x, const NTermWalk& walk, std::int32_t last, double e,
                                   double reduced_e)
{
    switch (form) {
#if defined(LNSERIES_X86)
    case LoopForm::avx2_fma: return fast::avx2_fma::resume_n_term_walk(x, walk, last, e, reduced_e);
#if defined(LNSERIES_X86_64)
    case LoopForm::avx512: return fast::avx512::resume_n_term_walk(x, walk, last, e, reduced_e);
#endif
#elif defined(LNSERIES_WASM)
    case LoopForm::simd128: return fast::page_module::resume_n_term_walk(x, walk, last, e, reduced_e);
#endif
    case LoopForm::fused: return fast::fused::resume_n_term_walk(x, walk, last, e, reduced_e);
    default: return fast::split::resume_n_term_walk(x, walk, last, e, reduced_e);
    }
}

ToleranceState fast_continue_tolerance_sum_to(LoopForm form, double x, double e, ToleranceState from,
                                              std::int32_t last)
{
    switch (form) {
#if defined(LNSERIES_X86)
    case LoopForm::avx2_fma: return fast::avx2_fma::continue_tolerance_sum_to(x, e, from, last);
#if defined(LNSERIES_X86_64)
    case LoopForm::avx512: return fast::avx512::continue_tolerance_sum_to(x, e, from, last);
#endif
#elif defined(LNSERIES_WASM)
    case LoopForm::simd128: return fast::page_module::continue_tolerance_sum_to(x, e, from, last);
#endif
    case LoopForm::fused: return fast::fused::continue_tolerance_sum_to(x, e, from, last);
    default: return fast::split::continue_tolerance_sum_to(x, e, from, last);
    }
}

ToleranceState fast_continue_tolerance_sum(LoopForm form, double x, double e, ToleranceState from)
{
    switch (form) {
#if defined(LNSERIES_X86)
    case LoopForm::avx2_fma: return fast::avx2_fma::continue_tolerance_sum(x, e, from);
#if defined(LNSERIES_X86_64)
    case LoopForm::avx512: return fast::avx512::continue_tolerance_sum(x, e, from);
#endif
#elif defined(LNSERIES_WASM)
    case LoopForm::simd128: return fast::page_module::continue_tolerance_sum(x, e, from);
#endif
    case LoopForm::fused: return fast::fused::continue_tolerance_sum(x, e, from);
    default: return fast::split::continue_tolerance_sum(x, e, from);
    }
}

} // namespace

const char* loop_form_name(LoopForm form)
{
    switch (form) {
    case LoopForm::reference: return "reference";
    case LoopForm::split: return "split";
    case LoopForm::fused: return "fused";
    case LoopForm::avx2_fma: return "avx2_fma";
    case LoopForm::avx512: return "avx512";
    case LoopForm::simd128: return "simd128";
    case LoopForm::two_lane: return "two_lane";
    }
    return "?";
}

// x86 processors with AVX2 and fused multiply-add run the loops that go four
// terms at a time; other processors one term at a time, with fused
// multiply-adds where they are one instruction in every build for the
// processor. In WebAssembly each module links its form (fast_loops.h): the
// SIMD128 loops in the SIMD128 module, the split form in the scalar one.
LoopForm dispatched_form()
{
    if (!kFastLoops) return LoopForm::reference;
#if defined(LNSERIES_WASM)
    return fast::page_module::form();
#endif
    // Tested before AVX2, since a processor that prefers AVX-512 can pass the AVX2 test as well
    // and would stop there.
    if (processor::prefers_avx512()) return LoopForm::avx512;
    if (processor::kX86 && processor::has_avx2_fma()) return LoopForm::avx2_fma;
    if (processor::kFastFma) return LoopForm::fused;
    return LoopForm::split;
}

// ln(1 + x) as ln 2 * log2(1 + x), rounded to binary64 only at the end. Widening x before the
// addition keeps bits that binary64 would drop: x = 2^-60 gives 1 + 2^-60 in the 64-bit
// significand, but 1 in binary64, whose logarithm is 0.
double reference_value(double x)
{
    return ln2_times_log2(Extended::from_int32(1) + step::widen(x)).store();
}

NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    // The reference walk adds a term before it compares the index with n, so n = 0 would add term
    // 1 and miss its stop.
    if (n <= 0) return walk_start(x);
    const LoopForm form = dispatched_form();
    if (form == LoopForm::reference) return reference::resume_n_term_walk(x, walk_start(x), n, e, reduced_e);
    return fast_n_term_walk(form, x, n, e, reduced_e);
}

NTermWalk resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e)
{
    // A walk stopped after term 100 has resume.k = 101, so a call with last = 100 returns it
    // unchanged. At the last index resume.k stays on a term already added, and only the
    // at_last_index test keeps that term from being added twice.
    if (walk.settled || walk.at_last_index || walk.resume.k > last) return walk;
    const LoopForm form = dispatched_form();
    if (form == LoopForm::reference) return reference::resume_n_term_walk(x, walk, last, e, reduced_e);
    return fast_resume_n_term_walk(form, x, walk, last, e, reduced_e);
}

// With from.k <= last, the returned k tells how the loop ended: at k <= last, term k was not above
// e and is not in the sum; at k = last + 1, the terms up to last are added and the loop can go on.
ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last)
{
    const LoopForm form = dispatched_form();
    if (form == LoopForm::reference) return reference::continue_tolerance_sum_to(x, e, from, last);
    return fast_continue_tolerance_sum_to(form, x, e, from, last);
}

// With kNoTolerance for both limits the walk has no tolerance ends to look for.
double n_term_sum(double x, std::int32_t n) { return n_term_walk(x, n, kNoTolerance, kNoTolerance).s1; }

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from)
{
    const LoopForm form = dispatched_form();
    if (form == LoopForm::reference) return reference::continue_tolerance_sum(x, e, from);
    return fast_continue_tolerance_sum(form, x, e, from);
}

// Starts from an empty sum and the power of term 1, which is x itself. If |x| <= e, that state
// comes back as it is, with sum 0 and k = 1.
ToleranceState tolerance_sum(double x, double e)
{
    return lnseries::continue_tolerance_sum(x, e, ToleranceState{0.0, x, 1});
}

// A tenth of e, divided in extended precision and then rounded to binary64, so the last bit may
// differ from a binary64 e / 10.
double reduced_tolerance(double e)
{
    return (step::widen(e) / Extended::from_int32(10)).store();
}

} // namespace lnseries
