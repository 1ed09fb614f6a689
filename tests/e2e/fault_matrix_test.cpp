// Faults of the standard streams and of the process beyond the broken
// streams of run_test.cpp: a reader of standard output that leaves part way,
// Ctrl+C during a long sum, and a gigabyte of separators on standard input.
#include "e2e/expectations.h"
#include "e2e/expected_bytes.h"
#include "e2e/process.h"

#include <gtest/gtest.h>

#include <csignal>

namespace lnseries::test {
namespace {

// The whole output for x = 0.5, N = 5, E = 0.001.
const std::string kRunHalf = kPrompts + kReportHalf;

// x = 0.9999999999999999 (1 - 2^-53): the first block of output, written
// during the N-term line; the tolerance sums behind it take about 1/E terms.
const std::string kFirstBlockNearOne =
    (kPrompts + kHeader + kLabelExact + "0.6931471806\r\n" + kLabelN).substr(0, 128);

std::string repeated(const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

struct LeavingReader {
    const char* name;
    RunOptions options;
    std::string out; // exactly the bytes the reader took

    friend void PrintTo(const LeavingReader& c, std::ostream* os) { *os << c.name; }
};

class ReaderLeavesTest : public ::testing::TestWithParam<LeavingReader> {};

// Standard input stays open: a run that went on past the failure would wait
// at the closing wait until killed, and time out.
TEST_P(ReaderLeavesTest, EndsWithTheBrokenPipeReportAndKeepsWhatWasRead)
{
    const LeavingReader& c = GetParam();
    const RunResult r = run_program(c.options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(is_failure_report(r.err, "EInOutError", "I/O error 109.")) << r.err;
    EXPECT_EQ(r.out, c.out);
}

RunOptions leaving(std::string input, std::size_t reads, std::string after = "")
{
    RunOptions o;
    o.stdin_bytes = std::move(input);
    o.output = Output::reader_leaves;
    o.reader_reads = reads;
    o.hold_input = true;
    o.input_after_reader_left = std::move(after);
    o.timeout_seconds = 60;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ReaderLeavesTest,
    ::testing::Values(
        // x out of range ten thousand times: far more prompts than the pipe holds.
        LeavingReader{"AmongThePrompts", leaving(repeated("5\n", 10000) + "0.5\n5\n0.001\n\n", 1000),
                      repeated(kPromptX, 30).substr(0, 1000)},
        // Gone after the first block, while the tolerance sum runs: the
        // write-out in the tolerance sum's line fails.
        LeavingReader{"InTheMiddleOfTheReport", leaving("0.9999999999999999\n1\n1e-8\n", 128), kFirstBlockNearOne},
        // Gone at the closing wait, after two blocks: the last write-out of
        // the end of the run fails.
        LeavingReader{"AtTheFinalWriteOut", leaving("0.5\n5\n0.001\n", 256, "\n"), kRunHalf.substr(0, 256)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignalTest, CtrlCDuringALongSumEndsAtOnceWithoutAReportAndLosesTheBuffer)
{
    // The tolerance sum needs about 2 * 10^9 terms (fewer than 2^31, so no
    // early end): it is still running when the first block of output has
    // arrived.
    RunOptions o;
    o.stdin_bytes = "0.9999999999999999\n1\n5e-10\n\n";
    o.signal_after = 128;
    o.signal = SIGINT;
    o.timeout_seconds = 60;
    const RunResult r = run_program(o);
    EXPECT_TRUE(r.running_at_signal);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, SIGINT);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kFirstBlockNearOne);
}

TEST(SeparatorStreamTest, AGigabyteOfSeparatorsBeforeTheFirstNumberIsSkippedInFlatMemory)
{
    // Every separator but byte 26, which would end the input.
    std::string separators;
    for (int c = 0; c <= 32; ++c) {
        if (c != 26) separators += static_cast<char>(c);
    }
    RunOptions small;
    small.stdin_bytes = separators + "0.5\n5\n0.001\n\n";
    const RunResult baseline = run_program(small);
    ASSERT_EQ(baseline.out, kRunHalf);

    RunOptions o;
    o.filler = separators;
    o.filler_bytes = 1ULL << 30;
    o.stdin_tail = "0.5\n5\n0.001\n\n";
    const RunResult r = run_program(o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kRunHalf); // skipped without a second prompt
    // No byte of the stream is kept: the peak resident size is that of a
    // short run, give or take a few pages.
    EXPECT_LE(r.peak_rss_kb, baseline.peak_rss_kb + 1024) << "baseline " << baseline.peak_rss_kb << " KB";
}

} // namespace
} // namespace lnseries::test
