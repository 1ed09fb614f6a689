#include "extended/numeric_fault.h"
#include "series/series.h"

namespace lnseries {

SeriesSums::SeriesSums(double x, std::int32_t n, double e)
    : x_(x), n_(n), e_(e), reduced_e_(reduced_tolerance(e))
{
}

double SeriesSums::n_term_sum()
{
    walk_ = n_term_walk(x_, n_, e_, reduced_e_);
    return walk_.s1;
}

// The tolerance loop with tolerance e from where the walk ended; it would
// pass the last index if the walk ended there.
ToleranceState SeriesSums::take_on(double e) const
{
    if (walk_.at_last_index) raise_fault(Fault::integer_overflow);
    return continue_tolerance_sum(x_, e, walk_.resume);
}

ToleranceState SeriesSums::tolerance_sum()
{
    s2_ = walk_.ends_found >= 1 ? walk_.ends[0] : take_on(e_);
    return s2_;
}

ToleranceState SeriesSums::continued_sum()
{
    if (walk_.ends_found == 2) return walk_.ends[1];
    // s2 ended within the walk: every term from there to the walk's end
    // exceeded the reduced tolerance too.
    if (walk_.ends_found == 1) return take_on(reduced_e_);
    return continue_tolerance_sum(x_, reduced_e_, s2_);
}

} // namespace lnseries
