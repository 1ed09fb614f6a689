#include "series/series.h"

#include "series/extended.h"
#include "series/fast_steps.h"
#include "series/index_bound.h"
#include "series/numeric_fault.h"
#include "series/series_avx2.h"
#include "series/series_reference.h"
#include "series/series_split.h"
#include "series/series_steps.h"

#include <cfloat>

namespace lnseries {
namespace {

// The fast loops need binary64 operations that round once to 53 bits. Where
// the compiler evaluates double expressions in a wider format (x87 code on
// 32-bit x86), the reference loops run instead.
constexpr bool kBinary64Arithmetic = FLT_EVAL_METHOD == 0;

// The loops that go one term at a time, over the way the error of the
// power's product is formed.
template <class Product>
double fast_n_term_sum(double x, std::int32_t n)
{
    fast::PowerStep<Product> power(x);
    fast::RunningSum s1(0.0);
    fast::EarlyEnd end(x);
    double a = -1.0;
    double divisor = 1.0; // i, counted exactly in binary64
    for (std::int32_t i = 1;; ++i, divisor += 1.0) {
        a = power.next(a);
        if (fast::n_term_step<Product>(s1, end, a / divisor, a, i, divisor, n)) return s1.value();
    }
}

template <class Product>
ToleranceState fast_continue_tolerance_sum(double x, double e, ToleranceState st)
{
    if (runs_past_last_index(x, st.a, st.k, e)) raise_fault(Fault::integer_overflow);
    fast::PowerStep<Product> power(x);
    fast::RunningSum sum(st.sum);
    double a = st.a;
    auto k = static_cast<std::uint32_t>(st.k); // st.k >= 1; at most 2^31 here
    double divisor = st.k;                     // k, counted exactly in binary64
    for (;; divisor += 1.0) {
        if (!fast::tolerance_step<Product>(sum, k, a / divisor, a, divisor, power, x, e)) break;
        a = power.next(a);
    }
    return ToleranceState{sum.value(), a, static_cast<std::int32_t>(k)};
}

#if defined(__x86_64__) || defined(__i386__)

// Processors with AVX2 and fused multiply-add run the loops that go four
// terms at a time (series_avx2.cpp); others the split form.
bool has_vector_units()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

double fast_n_term_sum(double x, std::int32_t n)
{
    if (has_vector_units()) return avx2::n_term_sum(x, n);
    return fast_n_term_sum<fast::SplitProduct>(x, n);
}

ToleranceState fast_continue_tolerance_sum(double x, double e, ToleranceState st)
{
    if (has_vector_units()) return avx2::continue_tolerance_sum(x, e, st);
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
