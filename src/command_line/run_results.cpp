/*
 * Puts the values of a run into the texts and names that the output formats share, and adds a row
 * for each sample handed to the table.
 */
#include "command_line/run_results.h"

#include "dialogue/result_report.h"

namespace lnseries {

void SampleTable::sample(const SeriesSample& sample)
{
    rows_.push_back(SampleRow{sample.count, sum_text(sample.sum), deviation_field(s_, sample.sum), sample.next_term,
                              sample.phase, sample.settled});
}

std::string deviation_field(double s, double sum) { return deviation_text(s, sum).substr(1); }

std::string_view phase_name(SamplePhase phase)
{
    switch (phase) {
    case SamplePhase::walk: return "walk";
    case SamplePhase::tolerance: return "s2";
    case SamplePhase::continued: return "s3";
    case SamplePhase::settled: return "settled";
    }
    // Taken for a value that matches no case; without it control would run off the end.
    return "walk";
}

std::vector<std::string_view> sums_ending_at(const RunResults& results, std::int32_t count)
{
    std::vector<std::string_view> names;
    for (int i = 0; i < 3; ++i) {
        // Sums may stop at the same count, so several names can match, or none.
        if (results.sums[i].count == count) names.push_back(kSumNames[i]);
    }
    return names;
}

} // namespace lnseries
