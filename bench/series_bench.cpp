// Nanoseconds per term of the fast series loops against the reference loops,
// measured in the same run, and the whole-process time of the longest run.
#include "extended/numeric_environment.h"
#include "series/series.h"
#include "series/reference_loops.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace lnseries;

enum class Loop { n_term, tolerance, continuation };

struct Case {
    Loop loop;
    double x;
    std::int32_t n;     // N-term sum
    double start_e;     // the tolerance sum whose state the continuation takes
    double e;           // tolerance sum and continuation
};

// x near +1 and -1, the largest binary64 value below 1, and 0.98 (whose
// terms fall below the last place of the sum after about 1700 terms, so its
// first N-term case stays short enough for every term to count; the second
// shows the early end, its figure per term of N).
const Case kCases[] = {
    {Loop::n_term, 0.9999999999, 10'000'000, 0, 0},
    {Loop::n_term, -0.9999999999, 10'000'000, 0, 0},
    {Loop::n_term, 0.9999999999999999, 10'000'000, 0, 0},
    {Loop::n_term, 0.98, 1000, 0, 0},
    {Loop::n_term, 0.98, 1'000'000, 0, 0}, // ends early, after about 1700 terms
    {Loop::tolerance, 0.9999999999, 0, 0, 1e-7},
    {Loop::tolerance, -0.9999999999, 0, 0, 1e-7},
    {Loop::tolerance, 0.9999999999999999, 0, 0, 1e-7},
    {Loop::tolerance, 0.98, 0, 0, 1e-300},
    {Loop::continuation, 0.9999999999, 0, 1e-6, 1e-7},
    {Loop::continuation, -0.9999999999, 0, 1e-6, 1e-7},
    {Loop::continuation, 0.9999999999999999, 0, 1e-6, 1e-7},
    {Loop::continuation, 0.98, 0, 1e-3, 1e-300},
};

const char* loop_name(Loop loop)
{
    switch (loop) {
    case Loop::n_term: return "n_term_sum";
    case Loop::tolerance: return "tolerance_sum";
    case Loop::continuation: return "continuation";
    }
    return "?";
}

std::string case_name(const Case& c)
{
    char text[64];
    if (c.loop == Loop::n_term)
        std::snprintf(text, sizeof text, "%s/x=%.17g/N=%d", loop_name(c.loop), c.x, static_cast<int>(c.n));
    else
        std::snprintf(text, sizeof text, "%s/x=%.17g", loop_name(c.loop), c.x);
    return text;
}

// Runs the case once; returns the number of terms it went through.
template <bool Fast>
std::int64_t run_case(const Case& c)
{
    switch (c.loop) {
    case Loop::n_term:
        benchmark::DoNotOptimize(Fast ? n_term_sum(c.x, c.n) : reference::n_term_sum(c.x, c.n));
        return c.n;
    case Loop::tolerance: {
        const ToleranceState st = Fast ? tolerance_sum(c.x, c.e) : reference::tolerance_sum(c.x, c.e);
        benchmark::DoNotOptimize(st);
        return st.k - 1;
    }
    case Loop::continuation: {
        // The starting state comes from the reference loop, outside the timing.
        static std::map<const Case*, ToleranceState> starts;
        if (!starts.count(&c)) starts[&c] = reference::tolerance_sum(c.x, c.start_e);
        const ToleranceState from = starts[&c];
        const ToleranceState st = Fast ? continue_tolerance_sum(c.x, c.e, from)
                                       : reference::continue_tolerance_sum(c.x, c.e, from);
        benchmark::DoNotOptimize(st);
        return st.k - from.k;
    }
    }
    return 0;
}

template <bool Fast>
void bm_loop(benchmark::State& state, const Case* c)
{
    load_numeric_environment();
    run_case<Fast>(*c); // the continuation's start, outside the timing
    std::int64_t terms = 0;
    for (auto _ : state) terms = run_case<Fast>(*c);
    state.counters["ns_per_term"] = benchmark::Counter(
        static_cast<double>(terms) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["terms"] = static_cast<double>(terms);
}

// Keeps the best figure of each benchmark's repetitions for the table of
// ratios at the end: on a shared machine the slower repetitions measure the
// neighbours as much as the loop.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("ns_per_term");
            if (it == run.counters.end()) continue;
            // A single run, or the "min" statistic of the repetitions.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min") continue;
            const std::string name = run.run_name.function_name;
            const auto known = ns_per_term.find(name);
            if (known == ns_per_term.end() || it->second.value < known->second) ns_per_term[name] = it->second.value;
        }
    }
    std::map<std::string, double> ns_per_term;
};

void print_table(const TableReporter& reporter)
{
    std::printf("\nBest of the repetitions:\n%-44s %12s %12s %8s\n", "loop/x", "fast ns/term", "ref ns/term",
                "ratio");
    for (const Case& c : kCases) {
        const std::string name = case_name(c);
        const auto fast = reporter.ns_per_term.find("fast/" + name);
        const auto ref = reporter.ns_per_term.find("reference/" + name);
        if (fast == reporter.ns_per_term.end() || ref == reporter.ns_per_term.end()) continue;
        std::printf("%-44s %12.3f %12.3f %8.2f\n", name.c_str(), fast->second, ref->second,
                    ref->second / fast->second);
    }
}

// The longest input the dialogue accepts at x just below 1: 2^31 - 1 terms
// for s1, about 2e9 for s2, and a continuation that would pass the last
// term index, which ends the run with the "Integer overflow" report.
void time_whole_process()
{
    const std::string command =
        "printf '0.9999999999999999\\n2147483647\\n5e-10\\n\\n' | '" LNSERIES_PROGRAM "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("\nlnseries, x = 0.9999999999999999, N = 2147483647, E = 5e-10: %.2f s (status %d)\n",
                took.count(), status);
}

} // namespace

int main(int argc, char** argv)
{
    const auto smallest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark(("fast/" + case_name(c)).c_str(), bm_loop<true>, &c)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", smallest);
        benchmark::RegisterBenchmark(("reference/" + case_name(c)).c_str(), bm_loop<false>, &c)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", smallest);
    }
    // Five repetitions unless the command line asks otherwise.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, aggregates});
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_table(reporter);
    if (std::getenv("LNSERIES_BENCH_SKIP_PROCESS") == nullptr) time_whole_process();
    return 0;
}
