#include "series/series.h"

#include "series/extended.h"
#include "series/fast_power.h"
#include "series/fast_sum.h"
#include "series/index_bound.h"
#include "series/numeric_fault.h"
#include "series/series_reference.h"
#include "series/series_steps.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace lnseries {
namespace {

constexpr std::int32_t kLastIndex = std::numeric_limits<std::int32_t>::max();

// The fast loops need binary64 operations that round once to 53 bits. Where
// the compiler evaluates double expressions in a wider format (x87 code on
// 32-bit x86), the reference loops run instead.
constexpr bool kBinary64Arithmetic = FLT_EVAL_METHOD == 0;

// How often a long tolerance loop asks again whether it will pass the last
// term index (the bound tightens as k grows).
constexpr std::int32_t kBoundCheckMask = (1 << 24) - 1;

double fast_n_term_sum(double x, std::int32_t n)
{
    const fast::PowerStep power(x);
    fast::RunningSum s1(0.0);
    // For x <= 0 every term has the sign of the first (x, -x^2, x^3, ...
    // are all negative, or all zero); for x > 0 the signs alternate.
    const bool one_sign = !(x > 0.0);
    bool previous_unchanged = false;
    double a = -1.0;
    for (std::int32_t i = 1;; ++i) {
        a = power.next(a);
        const bool unchanged = !s1.add(a / static_cast<double>(i), a, i);
        // Early end. The stored power never grows in magnitude (|x| < 1 and
        // the roundings are monotone), so neither does the term a / i. A
        // term that leaves s1 unchanged lies between s1 and the rounding
        // boundary next to it on its side, and so does every later term of
        // its sign. Once a term of each sign that later terms can have has
        // left s1 unchanged (one term for x <= 0, two in a row for x > 0),
        // no remaining term can change s1.
        if (unchanged && (one_sign || previous_unchanged)) break;
        if (i == n) break;
        previous_unchanged = unchanged;
    }
    return s1.value();
}

// At a fixed point of the power (|a| * |x| rounds back to |a|, as it does
// for a non-zero subnormal a when |x| > 1/2) every later power has the same
// magnitude, so the terms only shrink with k: if the term at the last index
// still exceeds e, every term up to it does, and the loop would pass it.
bool stuck_past_last_index(double a, double e)
{
    return step::exceeds(step::term(a, kLastIndex), e);
}

ToleranceState fast_continue_tolerance_sum(double x, double e, ToleranceState st)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    const fast::PowerStep power(x);
    fast::RunningSum sum(st.sum);
    double a = st.a;
    std::int32_t k = st.k;
    bool fixed_point_seen = false;
    for (;;) {
        const double d = a / static_cast<double>(k);
        if (!fast::term_exceeds(d, a, k, e)) break;
        sum.add(d, a, k);
        if (k == kLastIndex) raise_fault(Fault::integer_overflow);
        ++k;
        const double next = power.next(a);
        if (std::fabs(next) == std::fabs(a) && !fixed_point_seen) [[unlikely]] {
            fixed_point_seen = true;
            if (stuck_past_last_index(a, e)) raise_fault(Fault::integer_overflow);
        }
        a = next;
        if ((k & kBoundCheckMask) == 0 && runs_past_last_index(x, a, k, e)) [[unlikely]]
            raise_fault(Fault::integer_overflow);
    }
    return ToleranceState{sum.value(), a, k};
}

} // namespace

double reference_value(double x)
{
    return ln2_times_log2(Extended::from_int32(1) + step::ext(x)).store();
}

double n_term_sum(double x, std::int32_t n)
{
    if (!kBinary64Arithmetic || n <= 0) return reference::n_term_sum(x, n);
    return fast_n_term_sum(x, n);
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from)
{
    if (!kBinary64Arithmetic) return reference::continue_tolerance_sum(x, e, from);
    return fast_continue_tolerance_sum(x, e, from);
}

ToleranceState tolerance_sum(double x, double e)
{
    return lnseries::continue_tolerance_sum(x, e, ToleranceState{0.0, x, 1});
}

double reduced_tolerance(double e)
{
    return (step::ext(e) / Extended::from_int32(10)).store();
}

} // namespace lnseries
