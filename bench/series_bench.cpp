// Nanoseconds per term of the fast series loops against the reference loops
// and against the floor of the machine, the chain of dependent binary64
// multiplications that the running power is, all measured in the same run;
// then whole runs, in this process and as the program (and as the Windows
// program under wine, where there is one to run).
#include "extended/numeric_environment.h"
#include "series/reference_loops.h"
#include "series/series.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace lnseries;

enum class Loop { floor, n_term, walk, tolerance, continuation };

struct Case {
    Loop loop;
    double x;
    std::int32_t n;   // N-term sum and walk
    double start_e;   // the tolerance sum whose state the continuation takes
    double e;         // walk, tolerance sum and continuation
    double power = -1.0; // the floor: the power its chain starts from
};

// x near +1 and -1, the largest binary64 value below 1, and 0.98 (whose
// terms fall below the last place of the sum after about 1700 terms, so its
// first N-term case stays short enough for every term to count; the second
// shows the early end, its figure per term of N). The walk watches a
// tolerance that no term of it reaches.
const Case kCases[] = {
    {Loop::floor, 0.9999999999999999, 10'000'000, 0, 0},
    // The same chain with subnormal powers (from 2^-1060 they settle
    // within 4000 terms, where the product rounds back to the power): the
    // floor of the continuation through the subnormal range. A
    // multiplication with a subnormal result takes longer, and how much
    // longer is the processor's: on some machines it changes from one
    // second to the next, and the rows with subnormal powers change with it.
    {Loop::floor, 0.999, 10'000'000, 0, 0, 0x1p-1060},
    {Loop::n_term, 0.9999999999, 10'000'000, 0, 0},
    {Loop::n_term, -0.9999999999, 10'000'000, 0, 0},
    {Loop::n_term, 0.9999999999999999, 10'000'000, 0, 0},
    {Loop::n_term, -0.9999999999999999, 10'000'000, 0, 0},
    {Loop::n_term, 0.98, 1000, 0, 0},
    {Loop::n_term, 0.98, 1'000'000, 0, 0}, // ends early, after about 1700 terms
    {Loop::walk, 0.9999999999999999, 10'000'000, 0, 1e-8},
    {Loop::walk, -0.9999999999, 10'000'000, 0, 1e-8},
    {Loop::tolerance, 0.9999999999, 0, 0, 1e-7},
    {Loop::tolerance, -0.9999999999, 0, 0, 1e-7},
    {Loop::tolerance, 0.9999999999999999, 0, 0, 1e-7},
    {Loop::tolerance, -0.9999999999999999, 0, 0, 1e-7},
    {Loop::tolerance, 0.98, 0, 0, 1e-300},
    {Loop::continuation, 0.9999999999, 0, 1e-6, 1e-7},
    {Loop::continuation, -0.9999999999, 0, 1e-6, 1e-7},
    {Loop::continuation, 0.9999999999999999, 0, 1e-6, 1e-7},
    {Loop::continuation, 0.98, 0, 1e-3, 1e-300},
    // Powers through the subnormal range: from the lowest normal binades to
    // where they settle (E / 10 then stops the loop).
    {Loop::continuation, 0.999, 0, 1e-300, 0x1p-1070},
};

const char* loop_name(Loop loop)
{
    switch (loop) {
    case Loop::floor: return "floor";
    case Loop::n_term: return "n_term_sum";
    case Loop::walk: return "walk";
    case Loop::tolerance: return "tolerance_sum";
    case Loop::continuation: return "continuation";
    }
    return "?";
}

std::string case_name(const Case& c)
{
    char text[80];
    if (c.loop == Loop::floor && c.power != -1.0)
        std::snprintf(text, sizeof text, "%s/x=%.17g/N=%d/from=2^%d", loop_name(c.loop), c.x, static_cast<int>(c.n),
                      std::ilogb(c.power));
    else if (c.loop == Loop::floor || c.loop == Loop::n_term)
        std::snprintf(text, sizeof text, "%s/x=%.17g/N=%d", loop_name(c.loop), c.x, static_cast<int>(c.n));
    else if (c.loop == Loop::walk)
        std::snprintf(text, sizeof text, "%s/x=%.17g/N=%d/E=%g", loop_name(c.loop), c.x, static_cast<int>(c.n), c.e);
    else
        std::snprintf(text, sizeof text, "%s/x=%.17g/E=%g", loop_name(c.loop), c.x, c.e);
    return text;
}

// The floor: the running power's chain of multiplications alone, in
// binary64, as the fast loops form it, from the power a.
double multiplication_chain(double x, std::int32_t n, double a)
{
    const double factor = -x;
    // Each product waits for the one before: binary64 multiplication is
    // not associative, so the compiler cannot shorten the chain.
    for (std::int32_t i = 0; i < n; ++i) a *= factor;
    return a;
}

// Runs the case once; returns the number of terms it went through.
template <bool Fast>
std::int64_t run_case(const Case& c)
{
    switch (c.loop) {
    case Loop::floor: benchmark::DoNotOptimize(multiplication_chain(c.x, c.n, c.power)); return c.n;
    case Loop::n_term:
        benchmark::DoNotOptimize(Fast ? n_term_sum(c.x, c.n) : reference::n_term_sum(c.x, c.n));
        return c.n;
    case Loop::walk:
        // The reference has no walk: its N-term sum does the same number of
        // terms, without the tests.
        if (Fast) benchmark::DoNotOptimize(n_term_walk(c.x, c.n, c.e, reduced_tolerance(c.e)));
        else benchmark::DoNotOptimize(reference::n_term_sum(c.x, c.n));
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
    const auto floor = reporter.ns_per_term.find("fast/" + case_name(kCases[0]));
    std::printf("\nBest of the repetitions (floor: the chain of multiplications alone):\n%-52s %9s %9s %8s %8s\n",
                "loop/x", "fast ns", "ref ns", "ref/fast", "/floor");
    for (const Case& c : kCases) {
        const std::string name = case_name(c);
        const auto fast = reporter.ns_per_term.find("fast/" + name);
        const auto ref = reporter.ns_per_term.find("reference/" + name);
        if (fast == reporter.ns_per_term.end()) continue;
        const double ref_ns = ref == reporter.ns_per_term.end() ? 0.0 : ref->second;
        const double to_floor = floor == reporter.ns_per_term.end() ? 0.0 : fast->second / floor->second;
        std::printf("%-52s %9.3f %9.3f %8.2f %8.2f\n", name.c_str(), fast->second, ref_ns,
                    ref_ns > 0 ? ref_ns / fast->second : 0.0, to_floor);
    }
}

// The whole runs: the longest the dialogue accepts at x just below 1 (2^31 - 1
// terms for s1, about 2e9 for s2, and a continuation that would pass the last
// term index, which ends the run with the "Integer overflow" report); one
// whose continuation ends just below it; one whose powers go through the
// subnormal range and settle there; 10^9 terms of s1 alone; and a run of one
// term, whose time is what starting the program costs (under wine, most of
// it is wine's own start).
struct WholeRun {
    const char* input;
    double x;
    std::int32_t n;
    double e;
};
const WholeRun kWholeRuns[] = {
    {"0.9999999999999999\\n2147483647\\n5e-10\\n\\n", 0.9999999999999999, 2147483647, 5e-10},
    {"0.9999999999999999\\n2147483647\\n5e-9\\n\\n", 0.9999999999999999, 2147483647, 5e-9},
    {"0.99999964\\n2147483647\\n4.9e-324\\n\\n", 0.99999964, 2147483647, 4.9e-324},
    {"0.9999999999999999\\n1000000000\\n0.9\\n\\n", 0.9999999999999999, 1000000000, 0.9},
    {"0.5\\n1\\n0.9\\n\\n", 0.5, 1, 0.9},
};

double seconds_of(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// The three sums in this process, the fast way (one walk) or with the
// reference loops one after the other; the fault ends them as it ends the run.
template <bool Fast>
void three_sums(const WholeRun& r)
{
    try {
        if constexpr (Fast) {
            SeriesSums sums(r.x, r.n, r.e);
            benchmark::DoNotOptimize(sums.n_term_sum());
            benchmark::DoNotOptimize(sums.tolerance_sum());
            benchmark::DoNotOptimize(sums.continued_sum());
        } else {
            benchmark::DoNotOptimize(reference::n_term_sum(r.x, r.n));
            const ToleranceState s2 = reference::tolerance_sum(r.x, r.e);
            benchmark::DoNotOptimize(reference::continue_tolerance_sum(r.x, reduced_tolerance(r.e), s2));
        }
    } catch (...) {
    }
}

double process_seconds(const std::string& launcher, const std::string& program, const WholeRun& r)
{
    const std::string command =
        std::string("printf '") + r.input + "' | " + launcher + "'" + program + "' >/dev/null 2>&1";
    return seconds_of([&] {
        if (std::system(command.c_str()) == -1) std::printf("(could not start the command)\n");
    });
}

void time_whole_runs()
{
    const char* windows = std::getenv("LNSERIES_BENCH_WINDOWS_PROGRAM");
    const bool with_reference = std::getenv("LNSERIES_BENCH_REFERENCE_RUNS") != nullptr;
    std::printf("\nWhole runs, seconds (in process: the three sums; process: the program%s%s)\n",
                windows ? "; wine: the Windows program under wine" : "",
                with_reference ? "; reference: its loops one after the other" : "");
    std::printf("%-48s %10s %10s %10s %10s\n", "input", "in process", "process", "wine", "reference");
    for (const WholeRun& r : kWholeRuns) {
        const double inside = seconds_of([&] { three_sums<true>(r); });
        const double process = process_seconds("", LNSERIES_PROGRAM, r);
        const double wine = windows ? process_seconds("WINEDEBUG=-all wine ", windows, r) : 0.0;
        const double reference = with_reference ? seconds_of([&] { three_sums<false>(r); }) : 0.0;
        std::printf("%-48s %10.2f %10.2f %10.2f %10.2f\n", r.input, inside, process, wine, reference);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto smallest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark(("fast/" + case_name(c)).c_str(), bm_loop<true>, &c)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", smallest);
        if (c.loop == Loop::floor) continue;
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
    load_numeric_environment();
    if (std::getenv("LNSERIES_BENCH_SKIP_PROCESS") == nullptr) time_whole_runs();
    return 0;
}
