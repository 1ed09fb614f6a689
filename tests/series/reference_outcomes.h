// The outcomes of the reference loops for the differential tests, computed
// once for every fast form: each test that runs once per form keeps them in
// a file of its own, which the run of the first form writes and those of
// the other forms read (CTest runs the split form first, tests/series/
// CMakeLists.txt). A case not in the file is computed, so the file only
// saves time; the build of the tests removes the files, so they are never
// those of other reference loops.
#pragma once

#include "series/outcome.h"
#include "series/sum_state.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace lnseries::test {

class ReferenceOutcomes {
public:
    // The outcomes kept under `name` (a test's name), read if kept before.
    explicit ReferenceOutcomes(const std::string& name);
    // Keeps the outcomes if any was computed.
    ~ReferenceOutcomes();
    ReferenceOutcomes(const ReferenceOutcomes&) = delete;
    ReferenceOutcomes& operator=(const ReferenceOutcomes&) = delete;

    // reference::n_term_sum, reference::continue_tolerance_sum and
    // reference::tolerance_sum; safe to call from several threads.
    double n_term_sum(double x, std::int32_t n);
    Outcome continue_tolerance_sum(double x, double e, ToleranceState from);
    Outcome tolerance_sum(double x, double e);

private:
    // The loop (0 the N-term sum, 1 a tolerance loop) and the bits of its
    // arguments: x, n or the state's sum, e, the state's power and index.
    using Key = std::tuple<int, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::int32_t>;

    Outcome find_or_compute(const Key& key, const std::function<ToleranceState()>& loop);

    std::string path_;
    std::mutex mutex_;
    std::map<Key, Outcome> kept_;
    bool computed_ = false;
};

} // namespace lnseries::test
