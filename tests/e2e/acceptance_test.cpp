// Every acceptance run against the real executable, with standard output
// through a pipe and into a file: the same bytes must arrive both ways.
#include "e2e/acceptance_cases.h"
#include "e2e/expectations.h"
#include "e2e/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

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

class AcceptanceTest : public ::testing::TestWithParam<std::tuple<std::size_t, Output>> {};

TEST_P(AcceptanceTest, MatchesExpectedRun)
{
    const auto [index, output] = GetParam();
    const AcceptanceCase& c = all_cases().at(index);
    SCOPED_TRACE(c.group + ": " + printable(c.stdin_bytes));
    const RunResult r = run_program({c.stdin_bytes, Input::pipe, output});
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

std::vector<std::size_t> case_indices()
{
    std::vector<std::size_t> v(all_cases().size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = i;
    return v;
}

INSTANTIATE_TEST_SUITE_P(Runs, AcceptanceTest,
                         ::testing::Combine(::testing::ValuesIn(case_indices()),
                                            ::testing::Values(Output::pipe, Output::file)),
                         [](const auto& info) {
                             return "case" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Output::pipe ? "_pipe" : "_file");
                         });

} // namespace
} // namespace lnseries::test
