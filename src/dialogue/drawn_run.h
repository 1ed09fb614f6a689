// The run's sums drawn as they go, where the platform draws them (the
// page): the stops of the sampled run in the texts of the report's lines,
// and each sum's count once its line is written. Elsewhere the run takes no
// samples and this does nothing.
#pragma once

#include "series/series.h"

#include <cstdint>

namespace lnseries {

class System;

class DrawnRun final : public SampleSink {
public:
    // s the reference value the deviations are taken from.
    DrawnRun(System& system, double x, std::int32_t n, double e, double s);

    // The sink for SeriesSums; none where nothing is drawn.
    SampleSink* samples() { return drawn_ ? this : nullptr; }

    // The line of sum 1, 2 or 3 is written, with its count.
    void sum_written(int sum, std::int32_t count);

    void sample(const SeriesSample& sample) override;
    void between_samples() override;

private:
    System& system_;
    double s_;
    bool drawn_;
};

} // namespace lnseries
