// Faults of the standard streams and of the process beyond the broken
// streams of run_test.cpp: a reader of standard output that leaves part way,
// a file-size limit, a read and a write interrupted by a stop, standard
// streams left non-blocking, an executable deleted during the run, Ctrl+C
// during a long sum, and a gigabyte of separators on standard input.
#include "e2e/expectations.h"
#include "e2e/expected_bytes.h"
#include "e2e/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace lnseries::test {
namespace {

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

class FileSizeLimitTest : public ::testing::TestWithParam<long long> {};

// Output into a file that may grow only to the limit: the write that passes
// it is completed as far as the limit allows, the rest fails with the system
// error number of a full disk (112), and the run ends with its report, not by
// SIGXFSZ.
TEST_P(FileSizeLimitTest, EndsWithTheDiskFullReportAndKeepsTheBytesUpToTheLimit)
{
    const long long limit = GetParam();
    RunOptions o;
    o.stdin_bytes = "0.5\n5\n0.001\n\n";
    o.output = Output::file;
    o.file_size_limit = limit;
    const RunResult r = run_program(o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(is_failure_report(r.err, "EInOutError", "I/O error 112.")) << r.err;
    EXPECT_EQ(r.out, kRunHalf.substr(0, static_cast<std::size_t>(limit)));
}

// At the first write-out; inside the second block (the report's header and
// first lines); inside the last write-out, at the end of the run.
INSTANTIATE_TEST_SUITE_P(Streams, FileSizeLimitTest,
                         ::testing::Values(0LL, 200LL, static_cast<long long>(kRunHalf.size()) - 10),
                         [](const auto& info) { return "Limit" + std::to_string(info.param); });

// Stops the program and lets it go on, as Ctrl+Z and fg at a shell do.
void stop_and_continue(pid_t pid)
{
    kill(pid, SIGSTOP);
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOWAIT);
    kill(pid, SIGCONT);
}

void let_wait(pid_t) {}

// A standard stream on which the program's first read or write has to wait,
// and what happens while it waits.
struct WaitingStream {
    const char* name;
    Input input;
    Output output;
    void (*while_waiting)(pid_t);

    friend void PrintTo(const WaitingStream& c, std::ostream* os) { *os << c.name; }
};

class WaitingStreamTest : public ::testing::TestWithParam<WaitingStream> {};

// The input is sent and the output read only once the program waits (see
// RunOptions::while_waiting); the run then goes on as any other.
TEST_P(WaitingStreamTest, TheRunGoesOnWhenTheStreamIsReady)
{
    if (launched_by_wine()) GTEST_SKIP() << "a Windows process inherits no O_NONBLOCK descriptors and no stop signals";
    const WaitingStream& c = GetParam();
    RunOptions o;
    o.stdin_bytes = "0.5\n5\n0.001\n\n";
    o.input = c.input;
    o.output = c.output;
    o.timeout_seconds = 60;
    o.while_waiting = c.while_waiting;
    const RunResult r = run_program(o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kRunHalf);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, WaitingStreamTest,
    ::testing::Values(
        // Standard input a socket with a receive timeout, standard output one
        // with a send timeout and full: there a read or a write that the
        // process is stopped and continued in fails with EINTR, and the
        // program must read or write again, losing nothing.
        WaitingStream{"InterruptedRead", Input::socket, Output::pipe, stop_and_continue},
        WaitingStream{"InterruptedWrite", Input::pipe, Output::full_socket, stop_and_continue},
        // A standard stream left non-blocking by whoever set it up (O_NONBLOCK
        // on a pipe it shares): a read of the empty pipe, or a write to the
        // full one, fails with EAGAIN, and the program must wait until the
        // pipe is ready, as it would for a blocking one.
        WaitingStream{"NonBlockingEmptyInput", Input::nonblocking_pipe, Output::pipe, let_wait},
        WaitingStream{"NonBlockingFullOutput", Input::pipe, Output::nonblocking_full_pipe, let_wait}),
    [](const auto& info) { return std::string(info.param.name); });

// The executable is deleted while the run waits at the first prompt, as a
// rebuild or a package upgrade does: the report names the file as it was.
TEST(ModuleNameTest, ADeletedExecutableIsNamedWithoutTheKernelsMark)
{
    char folder_template[] = "/tmp/lnseries-exe-XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    const std::filesystem::path folder = folder_template;
    const std::filesystem::path copy = folder / program_module_name();
    std::filesystem::copy_file(program_command().back(), copy);
    RunOptions o;
    o.stdin_bytes = "abc\n";
    o.program = copy.string();
    o.while_waiting = [&copy](pid_t) { std::filesystem::remove(copy); };
    const RunResult r = run_program(o);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(is_failure_report(r.err, "EInOutError", "Invalid numeric input.")) << r.err;
    EXPECT_EQ(r.err.find("(deleted)"), std::string::npos) << r.err;
}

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
