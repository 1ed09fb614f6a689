// The run as a whole on a scripted system: console set-up, what a console
// sees statement by statement, and the end of the run.
#include "console/fake_system.h"
#include "dialogue/run.h"

#include <gtest/gtest.h>

namespace lnseries::test {
namespace {

int run_to_exit(FakeSystem& sys)
{
    try {
        run(sys);
    } catch (const ProcessExit& e) {
        return e.code;
    }
    return -1;
}

TEST(DialogueRunTest, SwitchesBothCodePagesTo1251)
{
    FakeSystem sys;
    sys.input = "0.5\n5\n0.001\n\n";
    EXPECT_EQ(run_to_exit(sys), 0);
    EXPECT_EQ(sys.input_cp, 1251U);
    EXPECT_EQ(sys.output_cp, 1251U);
}

// On a console every statement reaches the screen in one write-out: the
// three prompts, the header and each result line as soon as it exists.
TEST(DialogueRunTest, ConsoleGetsOneWriteOutPerStatement)
{
    FakeSystem sys;
    sys.output_type = FileType::character;
    sys.input = "2\n0.5\n5\n0.001\n\n";
    EXPECT_EQ(run_to_exit(sys), 0);
    // prompt x twice (2 is out of range), N, E, header, "Точная" line, three sum lines
    const std::vector<std::size_t> expected = {34, 34, 13, 33, 12, 29, 77, 77, 77};
    EXPECT_EQ(sys.output_writes, expected);
}

TEST(DialogueRunTest, OutputLostAtTheEndIsAFailure)
{
    FakeSystem sys;
    sys.input = "0.5\n5\n0.001\n\n";
    sys.output_errors = {0, 0, 112}; // the two full blocks go out, the rest fails
    EXPECT_EQ(run_to_exit(sys), 1);
    EXPECT_EQ(sys.output_writes.size(), 3U);
    EXPECT_NE(sys.err.find("EInOutError"), std::string::npos);
    EXPECT_NE(sys.err.find("\r\nI/O error 112.\r\n\r\n"), std::string::npos) << sys.err;
}

TEST(DialogueRunTest, ReadFailureEndsTheRunWithItsErrorNumber)
{
    FakeSystem sys;
    sys.scripted_reads = {{"0.5\n", 0}, {"", kErrorAccessDenied}};
    EXPECT_EQ(run_to_exit(sys), 1);
    EXPECT_NE(sys.err.find("\r\nFile access denied.\r\n"), std::string::npos) << sys.err;
}

} // namespace
} // namespace lnseries::test
