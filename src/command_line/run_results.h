// What one run of the command line gives: its parameters, s and the three
// sums with their counts, and the samples of the walk when asked for, each
// in the report's texts where the report has one.
#pragma once

#include "command_line/operands.h"
#include "series/series.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lnseries {

struct SumResult {
    double value;
    std::int32_t count;
};

// A stop of the walk: the sum of the first `count` terms and its deviation
// from s as the report writes those of s1 for N = count, and the magnitude
// of term count + 1 (negative where it was not formed).
struct SampleRow {
    std::int32_t count;
    std::string sum;
    std::string deviation;
    double next_term;
    SamplePhase phase;
    bool settled;
};

struct RunResults {
    Parameters parameters;
    double s = 0;
    SumResult sums[3] = {}; // s1, s2, s3
    std::vector<SampleRow> samples;
};

// The samples of a run, kept in `rows` as the walk stops.
class SampleTable final : public SampleSink {
public:
    SampleTable(double s, std::vector<SampleRow>& rows) : s_(s), rows_(rows) {}
    void sample(const SeriesSample& sample) override;

private:
    double s_;
    std::vector<SampleRow>& rows_;
};

// The report's deviation text without its sign place, a blank for every
// deviation: "1.82655855850228E-0003".
std::string deviation_field(double s, double sum);

// "walk", "s2", "s3" or "settled".
std::string_view phase_name(SamplePhase phase);

// The names of the sums, "s1", "s2", "s3", whose count is `count`.
std::vector<std::string_view> sums_ending_at(const RunResults& results, std::int32_t count);

inline constexpr std::string_view kSumNames[] = {"s1", "s2", "s3"};

} // namespace lnseries
