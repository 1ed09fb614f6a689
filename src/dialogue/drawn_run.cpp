/*
 * Passes a run's progress to the platform's drawing calls, using the report's own text functions
 * so that drawn and written digits agree; drawn_ is set once, at construction.
 */
#include "dialogue/drawn_run.h"

#include "console/system.h"
#include "dialogue/result_report.h"

#include <string>

namespace lnseries {

DrawnRun::DrawnRun(System& system, double x, std::int32_t n, double e, double s)
    : system_(system), s_(s), drawn_(system.draws_sums())
{
    if (drawn_) system_.draw_run(x, n, e, reduced_tolerance(e));
}

void DrawnRun::sum_written(int sum, std::int32_t count)
{
    if (drawn_) system_.draw_count(sum, count);
}

// samples() hands out this sink only when drawn_ is true, so no check is made here.
void DrawnRun::sample(const SeriesSample& sample)
{
    const std::string sum = sum_text(sample.sum);
    const std::string deviation = deviation_text(s_, sample.sum);
    system_.draw_sample(DrawnSample{sample.count, sum, deviation, sample.next_term, static_cast<int>(sample.phase),
                                    sample.settled});
    system_.offer_end();
}

void DrawnRun::between_samples()
{
    system_.offer_end();
}

} // namespace lnseries
