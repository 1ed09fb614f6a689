// Runs with broken or unusual standard streams, and the exact bytes of a
// redirected run.
#include "e2e/expectations.h"
#include "e2e/expected_bytes.h"
#include "e2e/process.h"

#include <gtest/gtest.h>

namespace lnseries::test {
namespace {

TEST(RunTest, RedirectedRunLeavesExactlyThePromptsAndTheReport)
{
    for (Output output : {Output::file, Output::pipe}) {
        const RunResult r = run_program({"0.5\n5\n0.001\n\n", Input::pipe, output});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, kRunHalf);
        EXPECT_EQ(r.err, "");
    }
}

TEST(RunTest, ClosingWaitEndsAtEndOfInput)
{
    const RunResult r = run_program({"0.5\n5\n0.001\n", Input::pipe, Output::pipe});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, kRunHalf);
}

// Standard input stays open after the three numbers: once the report's full
// blocks have arrived and nothing more comes for a while, the program must
// still be waiting for its closing line; that line ends the run.
TEST(RunTest, ClosingWaitHoldsTheRunUntilALineComes)
{
    RunOptions o;
    o.stdin_bytes = "0.5\n5\n0.001\n";
    o.hold_input = true;
    o.output_before_input = kRunHalf.size() / 128 * 128;
    o.quiet_seconds = 2;
    o.input_after_output = "\n";
    o.timeout_seconds = 60;
    const RunResult r = run_program(o);
    EXPECT_TRUE(r.running_at_input);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, kRunHalf);
    EXPECT_EQ(r.err, "");
}

struct XPromptCase {
    const char* name;
    std::string input;
    std::string out;         // the whole output, or how it starts for a run that goes on to a report
    bool whole;
    int exit_code;
    const char* failure = nullptr; // class and message of the failure report, if any
    const char* message = nullptr;

    friend void PrintTo(const XPromptCase& c, std::ostream* os) { *os << c.name; }
};

class XPromptTest : public ::testing::TestWithParam<XPromptCase> {};

TEST_P(XPromptTest, RangeAndReading)
{
    const XPromptCase& c = GetParam();
    const RunResult r = run_program({c.input, Input::pipe, Output::pipe});
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.whole) {
        EXPECT_EQ(r.out, c.out);
    } else {
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
    }
    if (c.failure) {
        EXPECT_TRUE(is_failure_report(r.err, c.failure, c.message)) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }
}

// The bounds of -1 < x < 1 and their neighbours inside (1 - 2^-53 and
// -1 + 2^-53); a value that only the 10^512 step of the scaling makes too
// large for binary64; end of input in a token at the x prompt.
INSTANTIATE_TEST_SUITE_P(
    Runs, XPromptTest,
    ::testing::Values(
        XPromptCase{"MinusOneIsOutside", "-1\n0.5\n5\n0.001\n\n", kPromptX + kRunHalf, true, 0},
        XPromptCase{"OneIsOutside", "1\n0.5\n5\n0.001\n\n", kPromptX + kRunHalf, true, 0},
        XPromptCase{"JustAboveMinusOneIsInside", "-0.99999999999999989\n5\n0.001\n\n",
                    kPrompts + kHeader + kLabelExact + "-36.7368005697\r\n", false, 0},
        XPromptCase{"JustBelowOneIsInside", "0.99999999999999989\n5\n0.001\n\n",
                    kPrompts + kHeader + kLabelExact + "0.6931471806\r\n", false, 0},
        XPromptCase{"OverflowOnlyWithTheLargestPowers", "1e600\n0.5\n5\n0.001\n\n", kPromptX, true, 1,
                    "EOverflow", "Floating point overflow."},
        // Out of range, then 0 at end of input, then N at end of input.
        XPromptCase{"EndOfInputInTheToken", "5", kPromptX + kPromptX + kPromptN, true, 1, "EInOutError",
                    "Read beyond end of file."}),
    [](const auto& info) { return std::string(info.param.name); });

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

// E / 10 just below the term at the last index: the continuation would end
// about 3,000 terms past it, too few for the check at its start to be sure,
// so the check within the loop raises the fault, after s2 is written.
TEST(RunTest, ContinuationEndingJustPastTheLastIndexEndsWithIntegerOverflow)
{
    if (launched_by_qemu())
        GTEST_SKIP() << "2 * 10^9 terms take minutes under qemu; LastIndexTest tries the loops there";
    RunOptions o;
    o.stdin_bytes = "0.9999999999999999\n1\n4.65660523596657e-09\n\n";
    o.timeout_seconds = 300;
    const RunResult r = run_program(o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(is_failure_report(r.err, "EIntOverflow", "Integer overflow.")) << r.err;
    const std::string terms = " \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5: ";
    EXPECT_EQ(r.out, kPrompts + kHeader + kLabelExact + "0.6931471806\r\n" + kLabelN + "1.0000000000" + terms +
                         "  1 |s-s1| =  3.06852819440055E-0001\r\n"
                         "\xD1 \xF3\xF7\xE5\xF2\xEE\xEC \xC5:    0.6931471829" +
                         terms + "214748711 |s-s2| =  2.32907404473792E-0009\r\n");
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
