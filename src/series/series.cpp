#include "series/series.h"

#include "series/extended.h"
#include "series/numeric_fault.h"

#include <limits>

namespace lnseries {
namespace {

Extended ext(double v) { return Extended::from_double(v); }

// a := -a * x, the change of sign exact, the product stored.
double next_power(double a, double x) { return (-ext(a) * ext(x)).store(); }

} // namespace

double reference_value(double x)
{
    return ln2_times_log2(Extended::from_int32(1) + ext(x)).store();
}

double n_term_sum(double x, std::int32_t n)
{
    double s1 = 0.0;
    double a = -1.0;
    for (std::int32_t i = 1; i <= n; ++i) {
        a = next_power(a, x);
        s1 = (ext(a) / Extended::from_int32(i) + ext(s1)).store();
        if (i == std::numeric_limits<std::int32_t>::max()) break;
    }
    return s1;
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    const Extended tolerance = ext(e);
    for (;;) {
        const Extended term = ext(st.a) / Extended::from_int32(st.k);
        if (!(term.abs() > tolerance)) return st;
        st.sum = (term + ext(st.sum)).store();
        if (st.k == std::numeric_limits<std::int32_t>::max()) raise_fault(Fault::integer_overflow);
        ++st.k;
        st.a = next_power(st.a, x);
    }
}

ToleranceState tolerance_sum(double x, double e)
{
    return continue_tolerance_sum(x, e, ToleranceState{0.0, x, 1});
}

double reduced_tolerance(double e)
{
    return (ext(e) / Extended::from_int32(10)).store();
}

} // namespace lnseries
