// Every acceptance run against the real executable, with standard output
// through a pipe and into a file: the same bytes must arrive both ways.
#include "e2e/acceptance_cases.h"
#include "e2e/expectations.h"
#include "e2e/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace lnseries::test {
namespace {

const std::vector<AcceptanceCase>& all_cases()
{
    static const std::vector<AcceptanceCase> cases = load_acceptance_cases(LNSERIES_ACCEPTANCE_FILE);
    return cases;
}

std::string printable(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

// One acceptance case, by its place in the file (from 0), with standard
// output through a pipe or into a file.
struct AcceptanceRun {
    std::size_t index;
    Output output;

    std::string name() const { return "case" + std::to_string(index) + (output == Output::pipe ? "_pipe" : "_file"); }
    friend void PrintTo(const AcceptanceRun& run, std::ostream* os) { *os << run.name(); }
};

class AcceptanceTest : public ::testing::TestWithParam<AcceptanceRun> {};

TEST_P(AcceptanceTest, MatchesExpectedRun)
{
    const AcceptanceRun& run = GetParam();
    const AcceptanceCase& c = all_cases().at(run.index);
    SCOPED_TRACE(c.group + ": " + printable(c.stdin_bytes));
    const RunResult r = run_program({c.stdin_bytes, Input::pipe, run.output});
    EXPECT_EQ(r.exit_code, c.exit_code);
    const bool accepted = std::find(c.accepted_stdout.begin(), c.accepted_stdout.end(), r.out) !=
                          c.accepted_stdout.end();
    EXPECT_TRUE(accepted) << "stdout: " << printable(r.out) << "\nexpected: " << printable(c.accepted_stdout[0]);
    if (c.failure_class) {
        EXPECT_TRUE(is_failure_report(r.err, *c.failure_class, *c.failure_message)) << printable(r.err);
    } else {
        EXPECT_EQ(r.err, "");
    }
}

std::vector<AcceptanceRun> all_runs()
{
    std::vector<AcceptanceRun> runs;
    for (std::size_t i = 0; i < all_cases().size(); ++i) {
        for (Output output : {Output::pipe, Output::file}) runs.push_back({i, output});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Runs, AcceptanceTest, ::testing::ValuesIn(all_runs()),
                         [](const auto& info) { return info.param.name(); });

} // namespace
} // namespace lnseries::test
