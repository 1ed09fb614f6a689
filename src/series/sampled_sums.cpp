// The sampled run: the walk and the tolerance loops stopped at the counts of
// the schedule, each stop reported with its sum and the term after it. The
// loops resumed from each stop give the sums of the loops at once.
#include "series/extended_steps.h"
#include "series/series.h"
#include "series/term_index.h"

#include <algorithm>
#include <cmath>

namespace lnseries {
namespace {

// Every count up to here, then kPerDecade a decade: 100 * 10^(i / 40).
constexpr std::int32_t kEveryCountTo = 100;
constexpr int kPerDecade = 40;

// A few milliseconds of the loops at most, so that a run ended between two
// samples far apart ends at once: 2^22 terms take about 10 ms.
constexpr std::int64_t kTermsBetweenStops = std::int64_t{1} << 22;

// The stop after `count` terms on the way to the sample at sample_at.
std::int32_t stop_after(std::int32_t count, std::int32_t sample_at)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(sample_at, count + kTermsBetweenStops));
}

std::int64_t grid_count(int i)
{
    return std::llround(kEveryCountTo * std::pow(10.0, static_cast<double>(i) / kPerDecade));
}

} // namespace

std::int32_t next_sample_count(std::int32_t count)
{
    if (count < kEveryCountTo) return count + 1;
    int i = std::max(0, static_cast<int>(kPerDecade * std::log10(static_cast<double>(count) / kEveryCountTo)) - 1);
    while (grid_count(i) <= count) ++i;
    return static_cast<std::int32_t>(std::min<std::int64_t>(grid_count(i), kLastTermIndex));
}

void SeriesSums::sample(std::int32_t count, double sum, double next_term, SamplePhase phase)
{
    if (count <= sampled_) return;
    sampled_ = count;
    samples_->sample(SeriesSample{count, sum, next_term, phase, settled_ && count >= settled_at_});
}

// The sum of state.k - 1 terms and the term at state.k.
void SeriesSums::sample_state(const ToleranceState& state, SamplePhase phase)
{
    sample(state.k - 1, state.sum, step::term(state.a, state.k).abs().store(), phase);
}

NTermWalk SeriesSums::sampled_walk()
{
    NTermWalk walk = walk_start(x_);
    int ends_sampled = 0;
    for (;;) {
        const std::int32_t sample_at = std::min(n_, next_sample_count(sampled_));
        walk = resume_n_term_walk(x_, walk, stop_after(walk.resume.k - 1, sample_at), e_, reduced_e_);
        for (; ends_sampled < walk.ends_found; ++ends_sampled) sample_state(walk.ends[ends_sampled], SamplePhase::walk);
        if (walk.at_last_index) {
            sample(kLastTermIndex, walk.s1, -1.0, SamplePhase::walk);
            return walk;
        }
        if (walk.settled) {
            settled_ = true;
            settled_at_ = walk.resume.k - 1;
        }
        if (walk.settled || walk.resume.k - 1 == sample_at) {
            sample_state(walk.resume, SamplePhase::walk);
        } else {
            samples_->between_samples();
        }
        if (walk.settled || walk.resume.k - 1 == n_) return walk;
    }
}

ToleranceState SeriesSums::sampled_continuation(double e, ToleranceState from, SamplePhase phase)
{
    for (;;) {
        const std::int32_t sample_at = next_sample_count(from.k - 1);
        const std::int32_t last = stop_after(from.k - 1, sample_at);
        const ToleranceState st = continue_tolerance_sum_to(x_, e, from, last);
        if (st.k <= last || last == sample_at) {
            sample_state(st, phase);
        } else {
            samples_->between_samples();
        }
        if (st.k <= last) return st;
        from = st;
    }
}

// After the walk settled, the stops up to N: the same sum.
void SeriesSums::sample_settled_sums()
{
    if (!settled_) return;
    while (sampled_ < n_) sample(std::min(n_, next_sample_count(sampled_)), walk_.s1, -1.0, SamplePhase::settled);
}

} // namespace lnseries
