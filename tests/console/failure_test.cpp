// The failure report: its text, the input/output check, and the write-out of
// buffered output ahead of it.
#include "console/console.h"
#include "console/failure.h"
#include "console/fake_system.h"
#include "extended/numeric_fault.h"

#include <gtest/gtest.h>

namespace lnseries::test {
namespace {

// Codes 105 and 109 have no text of their own and show the fallback, "I/O error" with the number.
TEST(FailureTest, MessagesByCode)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {2, "File not found"}, {3, "Invalid filename"},     {4, "Too many open files"},
        {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {105, "I/O error 105"}, {109, "I/O error 109"},
    };
    for (const auto& [code, message] : cases) EXPECT_EQ(io_error_message(code), message) << code;
}

TEST(FailureTest, ReportTextAndEndMark)
{
    // The address is the location less the image base in eight hex digits: 0x401A2B - 0x400000 =
    // 0x1A2B. A full stop is added to a message that lacks one, but not after "Ends." or to an
    // empty message.
    EXPECT_EQ(compose_report({"EInOutError", "Invalid numeric input", 0x401A2B}, "lnseries", 0x400000),
              "Exception EInOutError in module lnseries at 00001A2B.\r\nInvalid numeric input.\r\n");
    EXPECT_EQ(compose_report({"EX", "Ends.", 0x10}, "m.exe", 0), "Exception EX in module m.exe at 00000010.\r\nEnds.\r\n");
    EXPECT_EQ(compose_report({"EX", "", 0xABCDEF01}, "m", 0), "Exception EX in module m at ABCDEF01.\r\n\r\n");
}

// io_check clears the code even when it throws, so one failed operation is reported once and the
// second check passes.
TEST(FailureTest, CheckThrowsOnlyForAPendingCode)
{
    FakeSystem sys;
    Console console(sys);
    EXPECT_NO_THROW(io_check(console));
    console.set_pending(106);
    try {
        io_check(console);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.class_name, "EInOutError");
        EXPECT_EQ(f.message, "Invalid numeric input");
    }
    EXPECT_NO_THROW(io_check(console)) << "the check took the code";
}

// The system is offered the raw location 0x1234, while the report shows it less the fake's image
// base 0x1000, as 00000234. The report on standard error ends with one more line break than
// compose_report gives. FakeSystem's exit_process throws, which is how control comes back to the
// test.
TEST(FailureTest, ReportWritesOutBufferedTextFirstAndEndsWithCode1)
{
    FakeSystem sys;
    Console console(sys);
    console.write("prompt");
    try {
        report_failure(console, fault_failure({Fault::overflow, 0x1234}));
    } catch (const ProcessExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(sys.offered, std::vector<std::uintptr_t>{0x1234});
    EXPECT_EQ(sys.out, "prompt");
    EXPECT_EQ(sys.err, "Exception EOverflow in module lnseries at 00000234.\r\nFloating point overflow.\r\n\r\n");
}

TEST(FailureTest, WhenTheSystemTakesTheFailureOverNothingIsWrittenAndTheCodeIs1)
{
    FakeSystem sys;
    // With this answer the process ends before the buffered prompt is written out, so both streams
    // stay empty.
    sys.filter_answers_handle = false;
    Console console(sys);
    console.write("prompt");
    try {
        report_failure(console, io_failure(106, 0x1000));
        FAIL() << "report_failure returned";
    } catch (const ProcessExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(sys.out, "");
    EXPECT_EQ(sys.err, "");
}

// Writing out the prompt comes before the report and fails with 112. That new failure is then
// reported in place of 106, with the fallback text, as 112 has no message of its own.
TEST(FailureTest, AFailedWriteOutReplacesTheReportedFailure)
{
    FakeSystem sys;
    sys.output_errors = {112};
    Console console(sys);
    console.write("prompt");
    EXPECT_THROW(report_failure(console, io_failure(106, 0x1000)), ProcessExit);
    EXPECT_NE(sys.err.find("EInOutError"), std::string::npos);
    EXPECT_NE(sys.err.find("\r\nI/O error 112.\r\n\r\n"), std::string::npos) << sys.err;
    EXPECT_EQ(sys.err.find("Invalid numeric input"), std::string::npos) << "only one report";
}

} // namespace
} // namespace lnseries::test
