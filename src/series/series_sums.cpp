#include "extended/numeric_fault.h"
#include "series/series.h"

namespace lnseries {

SeriesSums::SeriesSums(double x, std::int32_t n, double e) : SeriesSums(x, n, e, nullptr) {}

SeriesSums::SeriesSums(double x, std::int32_t n, double e, SampleSink* samples)
    : x_(x), n_(n), e_(e), reduced_e_(reduced_tolerance(e)), samples_(samples)
{
}

double SeriesSums::n_term_sum()
{
    walk_ = samples_ != nullptr ? sampled_walk() : n_term_walk(x_, n_, e_, reduced_e_);
    return walk_.s1;
}

ToleranceState SeriesSums::continue_sum(double e, ToleranceState from, SamplePhase phase)
{
    if (samples_ != nullptr) return sampled_continuation(e, from, phase);
    return continue_tolerance_sum(x_, e, from);
}

// The tolerance loop with tolerance e from where the walk ended; it would
// pass the last index if the walk ended there.
ToleranceState SeriesSums::take_on(double e, SamplePhase phase)
{
    if (walk_.at_last_index) raise_fault(Fault::integer_overflow);
    return continue_sum(e, walk_.resume, phase);
}

ToleranceState SeriesSums::tolerance_sum()
{
    s2_ = walk_.ends_found >= 1 ? walk_.ends[0] : take_on(e_, SamplePhase::tolerance);
    return s2_;
}

ToleranceState SeriesSums::continued_sum()
{
    ToleranceState s3;
    if (walk_.ends_found == 2) {
        s3 = walk_.ends[1];
    } else if (walk_.ends_found == 1) {
        // s2 ended within the walk: every term from there to the walk's end
        // exceeded the reduced tolerance too.
        s3 = take_on(reduced_e_, SamplePhase::continued);
    } else {
        s3 = continue_sum(reduced_e_, s2_, SamplePhase::continued);
    }
    if (samples_ != nullptr) sample_settled_sums();
    return s3;
}

} // namespace lnseries
