#include "series/reference_outcomes.h"

#include "extended/extended_bits.h"
#include "series/reference_loops.h"

#include <bit>
#include <chrono>
#include <cstdio>
#include <vector>

namespace lnseries::test {

namespace {

// One kept outcome in the file: the key, then the outcome, each field a
// 64-bit word.
struct Record {
    std::uint64_t loop, x, n_or_sum, e, a, k;
    std::uint64_t faulted, fault, state_sum, state_a, state_k;
};

} // namespace

ReferenceOutcomes::ReferenceOutcomes(const std::string& name)
    : path_(std::string(LNSERIES_REFERENCE_OUTCOMES_DIR) + "/" + name + ".bin")
{
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) return;
    Record r;
    while (std::fread(&r, sizeof r, 1, file) == 1) {
        const Key key{static_cast<int>(r.loop), r.x, r.n_or_sum, r.e, r.a, static_cast<std::int32_t>(r.k)};
        kept_[key] = Outcome{r.faulted != 0, static_cast<Fault>(r.fault),
                             ToleranceState{std::bit_cast<double>(r.state_sum), std::bit_cast<double>(r.state_a),
                                            static_cast<std::int32_t>(r.state_k)}};
    }
    std::fclose(file);
}

// Written under a name of its own and then renamed, so that a run reading
// the file finds it whole or not at all.
ReferenceOutcomes::~ReferenceOutcomes()
{
    if (!computed_) return;
    std::vector<Record> records;
    for (const auto& [key, o] : kept_) {
        const auto& [loop, x, n_or_sum, e, a, k] = key;
        records.push_back(Record{static_cast<std::uint64_t>(loop), x, n_or_sum, e, a, static_cast<std::uint64_t>(k),
                                 o.faulted, static_cast<std::uint64_t>(o.fault), bits(o.state.sum), bits(o.state.a),
                                 static_cast<std::uint64_t>(o.state.k)});
    }
    const std::string written =
        path_ + "." + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    std::FILE* file = std::fopen(written.c_str(), "wb");
    if (file == nullptr) return;
    const bool whole = std::fwrite(records.data(), sizeof(Record), records.size(), file) == records.size();
    if (std::fclose(file) != 0 || !whole) {
        std::remove(written.c_str());
        return;
    }
    std::remove(path_.c_str()); // rename does not replace a file on every system
    if (std::rename(written.c_str(), path_.c_str()) != 0) std::remove(written.c_str());
}

Outcome ReferenceOutcomes::find_or_compute(const Key& key, const std::function<ToleranceState()>& loop)
{
    {
        const std::lock_guard lock(mutex_);
        const auto kept = kept_.find(key);
        if (kept != kept_.end()) return kept->second;
    }
    const Outcome computed = outcome(loop);
    const std::lock_guard lock(mutex_);
    kept_[key] = computed;
    computed_ = true;
    return computed;
}

double ReferenceOutcomes::n_term_sum(double x, std::int32_t n)
{
    const Key key{0, bits(x), static_cast<std::uint64_t>(n), 0, 0, 0};
    return find_or_compute(key, [&] { return ToleranceState{reference::n_term_sum(x, n), 0.0, 0}; }).state.sum;
}

Outcome ReferenceOutcomes::continue_tolerance_sum(double x, double e, ToleranceState from)
{
    // The state's sum and power are two words of the key: the sum in the
    // place of n.
    const Key key{1, bits(x), bits(from.sum), bits(e), bits(from.a), from.k};
    return find_or_compute(key, [&] { return reference::continue_tolerance_sum(x, e, from); });
}

Outcome ReferenceOutcomes::tolerance_sum(double x, double e)
{
    return continue_tolerance_sum(x, e, ToleranceState{0.0, x, 1});
}

} // namespace lnseries::test
