// The series evaluation: the reference value ln(1 + x), the N-term sum and
// the two tolerance sums of the Maclaurin series x - x^2/2 + x^3/3 - ...
// Every operation is one extended operation; every assignment to a binary64
// variable is a store that rounds again to 53 bits. The sums run fast loops
// in binary64 that give the same bits as the straightforward extended loops
// of series_reference.h, which they fall back to wherever binary64 cannot
// decide a step; they allocate nothing.
#pragma once

#include <cstdint>

namespace lnseries {

// s = ln(1 + x), from the extended sum 1 + x.
double reference_value(double x);

// s1: the first n terms, n > 0.
double n_term_sum(double x, std::int32_t n);

// The state a tolerance loop leaves: `a` is the stored signed power of the
// first term not added and `k` its number, so k - 1 terms are in `sum`.
struct ToleranceState {
    double sum;
    double a;
    std::int32_t k;
};

// s2: terms taken while |a / k| > e, starting from the first term.
ToleranceState tolerance_sum(double x, double e);

// s3: continues `from` while |a / k| > e (e is already the reduced tolerance).
// A loop that would add the term at index 2147483647 and go on raises
// Fault::integer_overflow; one certain to get there raises it at once.
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);

// E / 10, formed in extended precision and stored.
double reduced_tolerance(double e);

} // namespace lnseries
