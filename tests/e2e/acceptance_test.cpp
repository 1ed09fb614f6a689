// Every acceptance run against the real executable, with standard output
// through a pipe and into a file: the same bytes must arrive both ways; and
// again in each form of the loops, forced by the program's setting.
#include "e2e/acceptance_cases.h"
#include "e2e/expectations.h"
#include "e2e/process.h"
#include "series/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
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

// The program's run of case c, standard output through `output`, against
// the case's outcome.
void expect_run_as_case(const AcceptanceCase& c, Output output)
{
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

TEST_P(AcceptanceTest, MatchesExpectedRun)
{
    const AcceptanceRun& run = GetParam();
    expect_run_as_case(all_cases().at(run.index), run.output);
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

// Every acceptance run again in each form of the loops of the table
// (series/dispatch.h), forced by the setting the program reads, with
// standard output through a pipe: the same bytes in every form the processor
// runs. The runs inherit the setting from this process.
class AcceptanceInFormTest : public ::testing::TestWithParam<const LoopForm*> {
protected:
    void SetUp() override
    {
        if (const char* why = GetParam()->why_not_here()) GTEST_SKIP() << GetParam()->name << ": " << why;
        // Under wine a run that starts after the last one ended starts wine
        // again, a few seconds each: the forms of the Windows build are
        // those of the native x86 one, which run here without it.
        if (launched_by_wine()) GTEST_SKIP() << "the forms are run natively, not under wine";
        ASSERT_EQ(setenv(kSetting, GetParam()->name, 1), 0);
        // The program under test may be another build (the Windows one under
        // wine), whose table lacks the form: it says so as it starts.
        const RunResult probe = run_program({"", Input::pipe, Output::pipe});
        if (probe.exit_code == 2 && probe.err.find("no such form in this build") != std::string::npos)
            GTEST_SKIP() << "the program under test: " << probe.err;
    }
    void TearDown() override { unsetenv(kSetting); }

    static constexpr const char* kSetting = "LNSERIES_FORCE_LOOPS";
};

TEST_P(AcceptanceInFormTest, EveryRunMatches)
{
    for (const AcceptanceCase& c : all_cases()) expect_run_as_case(c, Output::pipe);
}

INSTANTIATE_TEST_SUITE_P(EachForm, AcceptanceInFormTest, ::testing::ValuesIn(loop_forms()),
                         [](const auto& info) { return std::string(info.param->name); });

// A form the setting names that the program cannot run ends it before it
// asks for anything: the reason on standard error, exit status 2, nothing
// on standard output. Here: a name the table does not have, and each form
// of the table that this processor does not run.
TEST(LoopSettingTest, AFormThatCannotRunHereIsRefusedAtTheStart)
{
    std::vector<std::pair<std::string, std::string>> refused = {
        {"no_such_form", "no such form in this build ("}};
    for (const LoopForm* form : loop_forms())
        if (const char* why = form->why_not_here()) refused.push_back({form->name, why});
    for (const auto& [name, reason] : refused) {
        ASSERT_EQ(setenv("LNSERIES_FORCE_LOOPS", name.c_str(), 1), 0);
        const RunResult r = run_program({"0.5\n5\n0.001\n\n", Input::pipe, Output::pipe});
        unsetenv("LNSERIES_FORCE_LOOPS");
        EXPECT_EQ(r.exit_code, 2) << name;
        EXPECT_EQ(r.out, "") << name;
        const std::string start = "lnseries: LNSERIES_FORCE_LOOPS=" + name + ": " + reason;
        EXPECT_EQ(r.err.substr(0, start.size()), start) << name;
        EXPECT_EQ(r.err.back(), '\n') << name;
    }
}

} // namespace
} // namespace lnseries::test
