// The fast loops one term at a time, over the way the error of the power's
// product is formed (Product: SplitProduct or FusedProduct). Each file that
// builds them gets its own copy, built for its own processor options.
#pragma once

#include "extended/numeric_fault.h"
#include "series/fast/one_term_steps.h"
#include "series/sum_state.h"
#include "series/term_index.h"

#include <cstdint>

namespace lnseries::fast {
namespace {

template <class Product>
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e)
{
    NTermWalk walk;
    PowerStep<Product> power(x);
    RunningSum s1(0.0);
    EarlyEnd end(x);
    ToleranceWatch watch(walk, e, reduced_e);
    double a = -1.0;
    double divisor = 1.0; // i, counted exactly in binary64
    for (std::int32_t i = 1;; ++i, divisor += 1.0) {
        a = power.next(a);
        if (walk_step<Product>(s1, end, watch, a / divisor, a, i, divisor, n)) {
            end_walk(walk, s1, power, a, i);
            return walk;
        }
    }
}

template <class Product>
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    PowerStep<Product> power(x);
    RunningSum sum(st.sum);
    double a = st.a;
    auto k = static_cast<std::uint32_t>(st.k); // st.k >= 1; at most 2^31 here
    double divisor = st.k;                     // k, counted exactly in binary64
    for (;; divisor += 1.0) {
        if (!tolerance_step<Product>(sum, k, a / divisor, a, divisor, power, x, e)) break;
        a = power.next(a);
    }
    return ToleranceState{sum.value(), a, static_cast<std::int32_t>(k)};
}

} // namespace
} // namespace lnseries::fast
