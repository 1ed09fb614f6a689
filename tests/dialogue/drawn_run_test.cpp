// The run on a platform that draws its sums: the samples are the program's
// own sums in the report's texts, by increasing count up to the largest
// count reported, and the report's bytes are those of a run drawing nothing.
#include "dialogue/drawing_system.h"
#include "dialogue/run.h"
#include "dialogue/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lnseries::test {
namespace {

template <class Sys>
std::string report(Sys& sys, const std::string& input)
{
    sys.input = input;
    try {
        run(sys);
    } catch (const ProcessExit&) {
    }
    return sys.out;
}

std::string input(const std::string& x, std::int32_t n, const std::string& e)
{
    return x + "\n" + std::to_string(n) + "\n" + e + "\n\n";
}

// The s1 line of a run of x with N = count: "<sum> ... |s-s1| = <deviation>".
std::string s1_line(const std::string& x, std::int32_t count)
{
    FakeSystem sys;
    const std::string out = report(sys, input(x, count, "0.5"));
    const auto at = out.find(texts::kLabelN);
    return out.substr(at, out.find("\r\n", at) - at);
}

std::string drawn_s1_line(const Sample& s)
{
    std::string line(texts::kLabelN);
    line += s.sum;
    line += texts::kTerms;
    const std::string count = std::to_string(s.count);
    line += std::string(count.size() < 3 ? 3 - count.size() : 0, ' ') + count;
    line += texts::kDeviation1;
    return line + s.deviation;
}

struct RunCase {
    const char* x;
    std::int32_t n;
    const char* e;
};

const RunCase kRuns[] = {
    {"0.5", 5, "0.001"},             // the worked example: every count
    {"0.9", 3000, "1e-6"},           // the walk ends past s2 and s3
    {"-0.99", 200, "1e-5"},          // s2 and s3 go on past N
    {"0.5", 100000, "1e-300"},       // the walk settles, s3 runs to the zero powers
    {"0", 7, "0.5"},                 // every sum exact: deviation zero
};

TEST(DrawnRunTest, SamplesAreTheSumsOfRunsWithThatManyTerms)
{
    for (const RunCase& r : kRuns) {
        DrawingSystem drawing;
        FakeSystem plain;
        const std::string in = input(r.x, r.n, r.e);
        EXPECT_EQ(report(drawing, in), report(plain, in)) << r.x;
        ASSERT_EQ(drawing.runs.size(), 1U);
        EXPECT_EQ(drawing.runs[0][1], r.n);
        ASSERT_FALSE(drawing.samples.empty());
        // Some of them, against the s1 lines of their own runs.
        for (const std::size_t i : {std::size_t{0}, drawing.samples.size() / 3, drawing.samples.size() - 1}) {
            const Sample& s = drawing.samples[i];
            EXPECT_EQ(drawn_s1_line(s), s1_line(r.x, s.count)) << r.x << ", sample " << i;
        }
    }
}

TEST(DrawnRunTest, StopsByIncreasingCountToTheLargestReported)
{
    for (const RunCase& r : kRuns) {
        DrawingSystem sys;
        report(sys, input(r.x, r.n, r.e));
        ASSERT_EQ(sys.counts.size(), 3U) << r.x;
        std::int32_t largest = 0;
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(sys.counts[j].first, j + 1);
            largest = std::max(largest, sys.counts[j].second);
        }
        EXPECT_EQ(sys.counts[0].second, r.n);
        std::vector<std::int32_t> counts;
        for (const Sample& s : sys.samples) counts.push_back(s.count);
        for (std::size_t i = 1; i < counts.size(); ++i) ASSERT_LT(counts[i - 1], counts[i]) << r.x;
        EXPECT_EQ(counts.back(), largest) << r.x;
        // A sample at each reported count (a sum of no terms has none: the
        // picture's axis starts at one term), and every count up to 100.
        for (const auto& [sum, count] : sys.counts)
            if (count > 0) {
                EXPECT_NE(std::find(counts.begin(), counts.end(), count), counts.end()) << r.x << ", sum " << sum;
            }
        for (std::int32_t k = 1; k <= std::min(largest, 100); ++k) EXPECT_EQ(counts[k - 1], k) << r.x;
    }
}

// 0.5 settles after some 50 terms: from there every sample says so, with
// the same sum, up to N; the tolerance loops go on past it.
TEST(DrawnRunTest, SettledSumStaysFlatToN)
{
    DrawingSystem sys;
    report(sys, input("0.5", 100000, "1e-300"));
    const auto first = std::find_if(sys.samples.begin(), sys.samples.end(), [](const Sample& s) { return s.settled; });
    ASSERT_NE(first, sys.samples.end());
    EXPECT_GT(first->count, 40);
    EXPECT_LT(first->count, 70);
    EXPECT_EQ(first->phase, 0);
    for (auto s = first; s != sys.samples.end(); ++s) {
        EXPECT_TRUE(s->settled) << s->count;
        EXPECT_EQ(s->sum, first->sum) << s->count;
        EXPECT_EQ(s->deviation, first->deviation) << s->count;
    }
    EXPECT_EQ(sys.samples.back().count, 100000);
    EXPECT_EQ(sys.samples.back().phase, 3);
    EXPECT_LT(sys.samples.back().next_term, 0.0);
    // The loops of s2 and s3 were sampled too, each past its start.
    int in_loops = 0;
    for (const Sample& s : sys.samples) in_loops += s.phase == 1 || s.phase == 2;
    EXPECT_GT(in_loops, 2);
}

// A run of 2^31 - 1 terms stops a few hundred times.
TEST(DrawnRunTest, ScheduleIsLogSpacedPastOneHundred)
{
    DrawingSystem sys;
    report(sys, input("0.5", 2147483647, "0.1"));
    EXPECT_GT(sys.samples.size(), 350U);
    EXPECT_LT(sys.samples.size(), 500U);
    EXPECT_EQ(sys.samples.back().count, 2147483647);
}

} // namespace
} // namespace lnseries::test
