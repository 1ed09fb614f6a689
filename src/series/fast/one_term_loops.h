// The fast loops one term at a time, over the way the error of the power's
// product is formed (Product: SplitProduct or FusedProduct). Each file that
// builds them gets its own copy, built for its own processor options.
// In context: doc/fast-loops.md.
#pragma once

#include "extended/numeric_fault.h"
#include "series/fast/one_term_steps.h"
#include "series/loop_form.h"
#include "series/sum_state.h"
#include "series/term_index.h"

#include <cstdint>

namespace lnseries::fast {
namespace {

// The walk from its state resume.k on, to term `last` or its early end.
// Each power is formed at the top of the step from the one before, the
// first from last_power again (the same bits as resume.a): the loop in this
// shape measured a few per cent faster than one that starts from resume.a.
template <class Product>
NTermWalk resume_n_term_walk(double x, const NTermWalk& from, std::int32_t last, double e, double reduced_e)
{
    NTermWalk walk = from;
    PowerStep<Product> power(x);
    RunningSum s1(walk.resume.sum);
    EarlyEnd end(x, walk.last_unchanged);
    ToleranceWatch watch(walk, e, reduced_e);
    double a = walk.last_power;
    std::int32_t i = walk.resume.k;
    double divisor = i; // i, counted exactly in binary64
    for (;; ++i, divisor += 1.0) {
        a = power.next(a);
        if (walk_step<Product>(s1, end, watch, a / divisor, a, i, divisor, last)) {
            end_walk(walk, s1, power, a, i, end);
            return walk;
        }
    }
}

// The loop from st, to the term `last` at most: stopped there, st.k is
// last + 1.
template <class Product>
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st, std::int32_t last)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    PowerStep<Product> power(x);
    RunningSum sum(st.sum);
    double a = st.a;
    auto k = static_cast<std::uint32_t>(st.k); // st.k >= 1; at most 2^31 here
    // Past the last index the loop raises its fault before it gets here.
    const auto stop = static_cast<std::uint32_t>(last) + 1;
    double divisor = st.k; // k, counted exactly in binary64
    for (; k != stop; divisor += 1.0) {
        if (!tolerance_step<Product>(sum, k, a / divisor, a, divisor, power, x, e)) break;
        a = power.next(a);
    }
    return ToleranceState{sum.value(), a, static_cast<std::int32_t>(k)};
}

// The entry of the form over Product, for the table of forms.
template <class Product>
constexpr LoopForm one_term_form(const char* name, const char* (*why_not_here)())
{
    return LoopForm{name, why_not_here, resume_n_term_walk<Product>, continue_tolerance_sum<Product>};
}

} // namespace
} // namespace lnseries::fast
