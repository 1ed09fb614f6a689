// Runs with broken or unusual standard streams, and the exact bytes of a
// redirected run.
#include "e2e/expectations.h"
#include "e2e/process.h"

#include <gtest/gtest.h>

namespace lnseries::test {
namespace {

const std::string kPromptX =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xF5 \xE2 \xE8\xED\xF2\xE5\xF0\xE2\xE0\xEB\xE5 \xEE\xF2 (-1, 1): ";
const std::string kPromptN = "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 N>0: ";
const std::string kPromptE =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 E \xE2 \xE8\xED\xF2\xE5\xF0\xE2\xE0\xEB\xE5 \xEE\xF2 (0, 1): ";

// The seven report lines for x = 0.5, N = 5, E = 0.001.
const std::string kReportHalf =
    "\r\n\xD1\xF3\xEC\xEC\xFB:\r\n\r\n"
    "\xD2\xEE\xF7\xED\xE0\xFF:        0.4054651081\r\n"
    "\xC4\xEB\xFF N:         0.4072916667 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5:   5 |s-s1| =  1.82655855850228E-0003\r\n"
    "\xD1 \xF3\xF7\xE5\xF2\xEE\xEC \xC5:    0.4058035714 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5:   7 |s-s2| =  3.38463320407045E-0004\r\n"
    "\xD1 \xF3\xF7\xE5\xF2\xEE\xEC \xC5/10: 0.4055323041 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5:   9 |s-s3| =  6.71959592959404E-0005\r\n";

TEST(RunTest, RedirectedRunLeavesExactlyThePromptsAndTheReport)
{
    for (Output output : {Output::file, Output::pipe}) {
        const RunResult r = run_program({"0.5\n5\n0.001\n\n", Input::pipe, output});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, kPromptX + kPromptN + kPromptE + kReportHalf);
        EXPECT_EQ(r.err, "");
    }
}

TEST(RunTest, ClosingWaitEndsAtEndOfInput)
{
    const RunResult r = run_program({"0.5\n5\n0.001\n", Input::pipe, Output::pipe});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, kPromptX + kPromptN + kPromptE + kReportHalf);
}

TEST(RunTest, BadTokenWithOutputInAFileLeavesOnlyTheFirstPrompt)
{
    const RunResult r = run_program({"abc\n", Input::pipe, Output::file});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kPromptX);
    EXPECT_TRUE(is_failure_report(r.err, "EInOutError", "Invalid numeric input.")) << r.err;
}

// With E / 10 stored as zero and x = 0.9 the power settles at a non-zero
// subnormal, so the continuation would pass the largest term index: the run
// ends with the integer-overflow report, the lines before it written.
TEST(RunTest, TermIndexPastItsRangeEndsWithIntegerOverflow)
{
    const RunResult r = run_program({"0.9\n1\n4.9406564584124654e-324\n\n", Input::pipe, Output::pipe});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(is_failure_report(r.err, "EIntOverflow", "Integer overflow.")) << r.err;
    const std::string tolerance_line_end = " |s-s2| =  1.22124532708767E-0015\r\n";
    ASSERT_GE(r.out.size(), tolerance_line_end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tolerance_line_end.size()), tolerance_line_end);
    EXPECT_EQ(r.out.find("\xC5/10"), std::string::npos) << "no line for the continuation";
}

// The largest term count with an argument whose terms stop changing s1
// early: the run finishes with the count written whole.
TEST(RunTest, LargestTermCountIsWrittenWhole)
{
    const RunResult r = run_program({"0.5\n2147483647\n0.001\n\n", Input::pipe, Output::pipe});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("0.4054651081 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5: 2147483647 |s-s1| =  1.11022302462516E-0016\r\n"),
              std::string::npos);
}

struct BrokenStream {
    const char* name;
    RunOptions options;
    std::string message;
    std::string out; // what standard output receives, where it can be read
    // Under wine: the message where wine's system error number differs from
    // the POSIX build's, or why the case cannot be set up there at all.
    std::string wine_message = {};
    const char* wine_skip = nullptr;

    friend void PrintTo(const BrokenStream& c, std::ostream* os) { *os << c.name; }
};

// wine's own start-up opens files on the lowest free descriptors, so a
// descriptor closed for the program is one of wine's files by the time the
// program asks for its standard handle.
constexpr const char* kWineReusesClosedDescriptors =
    "under wine a closed descriptor is taken by wine's own files before the program starts";

class BrokenStreamTest : public ::testing::TestWithParam<BrokenStream> {};

TEST_P(BrokenStreamTest, EndsWithTheInputOutputReport)
{
    const BrokenStream& c = GetParam();
    const bool wine = launched_by_wine();
    if (wine && c.wine_skip) GTEST_SKIP() << c.wine_skip;
    const std::string& message = wine && !c.wine_message.empty() ? c.wine_message : c.message;
    const RunResult r = run_program(c.options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(is_failure_report(r.err, "EInOutError", message)) << r.err;
    if (c.options.output == Output::pipe || c.options.output == Output::file) {
        EXPECT_EQ(r.out, c.out);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenStreamTest,
    ::testing::Values(
        BrokenStream{"OutputClosed", {"0.5\n5\n0.001\n\n", Input::pipe, Output::closed}, "I/O error 105.", "",
                     {}, kWineReusesClosedDescriptors},
        BrokenStream{"InputClosed", {"", Input::closed, Output::pipe}, "I/O error 104.", kPromptX,
                     {}, kWineReusesClosedDescriptors},
        // wine: ReadFile of a directory fails with ERROR_INVALID_FUNCTION.
        BrokenStream{"InputIsADirectory", {"", Input::directory, Output::pipe}, "I/O error 31.", kPromptX,
                     "I/O error 1."},
        BrokenStream{"FullDevice", {"0.5\n5\n0.001\n\n", Input::pipe, Output::full_device}, "I/O error 112.", ""},
        // wine: WriteFile to a pipe without a reader fails with
        // ERROR_PIPE_NOT_CONNECTED.
        BrokenStream{"ReaderGone", {"0.5\n5\n0.001\n\n", Input::pipe, Output::reader_gone}, "I/O error 109.", "",
                     "I/O error 233."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lnseries::test
