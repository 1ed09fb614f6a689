// A FakeSystem that draws the run's sums: it keeps what the page would get,
// the run's parameters, each sample and each reported count.
#pragma once

#include "console/fake_system.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lnseries::test {

struct Sample {
    std::int32_t count;
    std::string sum;
    std::string deviation;
    double next_term;
    int phase;
    bool settled;
};

class DrawingSystem : public FakeSystem {
public:
    bool draws_sums() override { return true; }
    void draw_run(double x, std::int32_t n, double e, double reduced_e) override
    {
        runs.push_back({x, static_cast<double>(n), e, reduced_e});
    }
    void draw_sample(const DrawnSample& s) override
    {
        samples.push_back({s.count, std::string(s.sum), std::string(s.deviation), s.next_term, s.phase, s.settled});
    }
    void draw_count(int sum, std::int32_t count) override { counts.push_back({sum, count}); }

    std::vector<std::vector<double>> runs; // {x, N, E, E/10}
    std::vector<Sample> samples;
    std::vector<std::pair<int, std::int32_t>> counts;
};

} // namespace lnseries::test
