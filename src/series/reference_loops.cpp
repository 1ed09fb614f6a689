#include "series/reference_loops.h"

#include "series/extended_steps.h"
#include "series/term_index.h"

namespace lnseries::reference {

double n_term_sum(double x, std::int32_t n)
{
    double s1 = 0.0;
    double a = -1.0;
    for (std::int32_t i = 1; i <= n; ++i) {
        a = step::next_power(a, x);
        s1 = step::add_term(step::term(a, i), s1);
        if (i == kLastTermIndex) break;
    }
    return s1;
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    for (;;) {
        const Extended term = step::term(st.a, st.k);
        if (!step::exceeds(term, e)) return st;
        st.sum = step::add_term(term, st.sum);
        st.k = next_term_index(st.k);
        st.a = step::next_power(st.a, x);
    }
}

ToleranceState tolerance_sum(double x, double e)
{
    return reference::continue_tolerance_sum(x, e, ToleranceState{0.0, x, 1});
}

} // namespace lnseries::reference
