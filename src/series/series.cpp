#include "series/series.h"

#include "series/extended.h"
#include "series/fast_power.h"
#include "series/fast_sum.h"
#include "series/index_bound.h"
#include "series/numeric_fault.h"
#include "series/series_reference.h"
#include "series/series_split.h"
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

// The loops are templates over the way the error of the power's product is
// formed, and are inlined into each caller so that a caller built for a
// processor with fused multiply-add gets the instruction.
#define LNSERIES_LOOP [[gnu::always_inline]] inline

template <class Product>
LNSERIES_LOOP double fast_n_term_sum(double x, std::int32_t n)
{
    fast::PowerStep<Product> power(x);
    fast::RunningSum s1(0.0);
    // For x <= 0 every term has the sign of the first (x, -x^2, x^3, ...
    // are all negative, or all zero); for x > 0 the signs alternate.
    const bool one_sign = !(x > 0.0);
    bool previous_unchanged = false;
    double a = -1.0;
    double divisor = 1.0; // i, counted exactly in binary64
    for (std::int32_t i = 1;; ++i, divisor += 1.0) {
        a = power.next(a);
        const bool changed = s1.template add<Product>(a / divisor, a, i, divisor);
        // Early end. The stored power never grows in magnitude (|x| < 1 and
        // the roundings are monotone), so neither does the term a / i. A
        // term that leaves s1 unchanged lies between s1 and the rounding
        // boundary next to it on its side, and so does every later term of
        // its sign. Once a term of each sign that later terms can have has
        // left s1 unchanged (one term for x <= 0, two in a row for x > 0),
        // no remaining term can change s1.
        if (!changed) [[unlikely]] {
            if (one_sign || previous_unchanged) break;
            previous_unchanged = true;
        } else {
            previous_unchanged = false;
        }
        if (i == n) break;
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

// The checks a tolerance loop makes every kCheckMask + 1 terms instead of at
// every term, with a the power of the term just added, next the power of
// term k and k the count of terms added plus one. Each check only ends the
// loop with the fault it would reach anyway, and a fixed point lasts, so
// finding it some terms late changes nothing.
constexpr std::uint32_t kCheckMask = (1U << 20) - 1;

[[gnu::noinline]] void check_term_index(double x, double a, double next, std::uint32_t k, double e)
{
    // k - 1 = 2147483647: the term at the last index has been added.
    if (k > static_cast<std::uint32_t>(kLastIndex)) raise_fault(Fault::integer_overflow);
    if (std::fabs(next) == std::fabs(a) && stuck_past_last_index(a, e)) raise_fault(Fault::integer_overflow);
    if (runs_past_last_index(x, next, static_cast<std::int32_t>(k), e)) raise_fault(Fault::integer_overflow);
}

template <class Product>
LNSERIES_LOOP ToleranceState fast_continue_tolerance_sum(double x, double e, ToleranceState st)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    fast::PowerStep<Product> power(x);
    fast::RunningSum sum(st.sum);
    double a = st.a;
    auto k = static_cast<std::uint32_t>(st.k); // st.k >= 1; at most 2^31 here
    double divisor = st.k;                     // k, counted exactly in binary64
    for (;; divisor += 1.0) {
        const double d = a / divisor;
        if (!fast::term_exceeds(d, a, static_cast<std::int32_t>(k), e)) break;
        sum.template add<Product>(d, a, static_cast<std::int32_t>(k), divisor);
        ++k;
        const double next = power.next(a);
        if ((k & kCheckMask) == 0) [[unlikely]] check_term_index(x, a, next, k, e);
        a = next;
    }
    return ToleranceState{sum.value(), a, static_cast<std::int32_t>(k)};
}

#if defined(__x86_64__) || defined(__i386__)

// The default x86 target has no fused multiply-add; the loops built for it
// run where the processor reports the instruction.
bool has_fused_multiply_add()
{
    static const bool has = __builtin_cpu_supports("fma");
    return has;
}

[[gnu::target("fma")]] double fused_n_term_sum(double x, std::int32_t n)
{
    return fast_n_term_sum<fast::FusedProduct>(x, n);
}

[[gnu::target("fma")]] ToleranceState fused_continue_tolerance_sum(double x, double e, ToleranceState st)
{
    return fast_continue_tolerance_sum<fast::FusedProduct>(x, e, st);
}

double fast_n_term_sum(double x, std::int32_t n)
{
    if (has_fused_multiply_add()) return fused_n_term_sum(x, n);
    return fast_n_term_sum<fast::SplitProduct>(x, n);
}

ToleranceState fast_continue_tolerance_sum(double x, double e, ToleranceState st)
{
    if (has_fused_multiply_add()) return fused_continue_tolerance_sum(x, e, st);
    return fast_continue_tolerance_sum<fast::SplitProduct>(x, e, st);
}

#else

#if defined(FP_FAST_FMA)
using Product = fast::FusedProduct;
#else
using Product = fast::SplitProduct;
#endif

double fast_n_term_sum(double x, std::int32_t n) { return fast_n_term_sum<Product>(x, n); }

ToleranceState fast_continue_tolerance_sum(double x, double e, ToleranceState st)
{
    return fast_continue_tolerance_sum<Product>(x, e, st);
}

#endif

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

double split::n_term_sum(double x, std::int32_t n)
{
    if (!kBinary64Arithmetic || n <= 0) return reference::n_term_sum(x, n);
    return fast_n_term_sum<fast::SplitProduct>(x, n);
}

ToleranceState split::continue_tolerance_sum(double x, double e, ToleranceState from)
{
    if (!kBinary64Arithmetic) return reference::continue_tolerance_sum(x, e, from);
    return fast_continue_tolerance_sum<fast::SplitProduct>(x, e, from);
}

} // namespace lnseries
