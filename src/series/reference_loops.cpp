/*
 * Adds the terms a / k one at a time in extended steps, storing the sum and the power after each.
 * A state pairs the sum of the terms before k with the power of term k, so a loop stopped there
 * can be taken on as if it had never stopped.
 */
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
        // Leaves before ++i can overflow when n is the largest index.
        if (i == kLastTermIndex) break;
    }
    return s1;
}

ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState st, std::int32_t last)
{
    // At the last index next_term_index ends the loop with its fault.
    while (st.k <= last) {
        const Extended term = step::term(st.a, st.k);
        if (!step::exceeds(term, e)) return st;
        st.sum = step::add_term(term, st.sum);
        st.k = next_term_index(st.k);
        st.a = step::next_power(st.a, x);
    }
    return st;
}

ToleranceState continue_tolerance_sum(double x, double e, ToleranceState st)
{
    return reference::continue_tolerance_sum_to(x, e, st, kLastTermIndex);
}

NTermWalk resume_n_term_walk(double x, NTermWalk walk, std::int32_t last, double e, double reduced_e)
{
    double limit = walk.ends_found == 0 ? e : walk.ends_found == 1 ? reduced_e : kNoTolerance;
    ToleranceState st = walk.resume;
    for (;; ++st.k) {
        const Extended term = step::term(st.a, st.k);
        // A loop, since one term can end both tolerances. For x = 0.5, e = 0.1 and reduced_e =
        // 0.01, term 3 (0.0417) sets ends[0] and term 5 (0.00625) ends[1]; with reduced_e = 0.05
        // term 3 sets both.
        while (!step::exceeds(term, limit)) {
            walk.ends[walk.ends_found++] = st;
            limit = walk.ends_found == 1 ? reduced_e : kNoTolerance;
        }
        st.sum = step::add_term(term, st.sum);
        if (st.k == last) break;
        st.a = step::next_power(st.a, x);
    }
    walk.s1 = st.sum;
    walk.last_power = st.a;
    walk.at_last_index = st.k == kLastTermIndex;
    // At the largest index k + 1 would overflow, so resume stays on a term already in its sum.
    walk.resume = walk.at_last_index ? st : ToleranceState{st.sum, step::next_power(st.a, x), st.k + 1};
    return walk;
}

ToleranceState tolerance_sum(double x, double e)
{
    return reference::continue_tolerance_sum(x, e, ToleranceState{0.0, x, 1});
}

namespace {

const char* runs_anywhere() { return nullptr; }

NTermWalk resume_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e)
{
    return resume_n_term_walk(x, walk, last, e, reduced_e);
}

} // namespace

constinit const LoopForm loops{"reference", runs_anywhere, resume_walk, continue_tolerance_sum_to};

} // namespace lnseries::reference
