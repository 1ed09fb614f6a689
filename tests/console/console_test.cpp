// The standard streams: 128-byte buffers, the end-of-statement flush, lost
// text of failed write-outs, the end-of-input rules and the pending code.
#include "console/console.h"
#include "console/fake_system.h"

#include <gtest/gtest.h>

namespace lnseries::test {
namespace {

// The 300 bytes fill the 128-byte buffer twice; the remaining 44 stay buffered through
// end_of_statement, because the fake's output is a pipe by default, and go out with write_out.
TEST(OutputStreamTest, FileOrPipeGetsFullBlocksAndTheRestOnWriteOut)
{
    FakeSystem sys;
    Console console(sys);
    const std::string text(300, 'a');
    console.write(text);
    console.end_of_statement();
    EXPECT_EQ(sys.output_writes, (std::vector<std::size_t>{128, 128}));
    console.write_out();
    EXPECT_EQ(sys.output_writes, (std::vector<std::size_t>{128, 128, 44}));
    EXPECT_EQ(sys.out, text);
    EXPECT_EQ(console.take_pending(), 0U);
}

// The opposite of the pipe case: eight bytes, far short of a full block, go out as soon as the
// statement ends.
TEST(OutputStreamTest, CharacterDeviceIsWrittenOutAtEachStatementEnd)
{
    FakeSystem sys;
    sys.output_type = FileType::character;
    Console console(sys);
    console.write("prompt: ");
    EXPECT_EQ(sys.out, "");
    console.end_of_statement();
    EXPECT_EQ(sys.out, "prompt: ");
    console.end_of_statement();
    EXPECT_EQ(sys.output_writes.size(), 1U) << "an empty buffer is not written";
}

TEST(OutputStreamTest, FailedWriteOutLosesItsTextAndLeavesTheLastError)
{
    FakeSystem sys;
    // One error for each full block: 109 takes the a's and 112 the b's. The queue is then empty,
    // so the write of "c" succeeds, and that success leaves the pending 112 in place.
    sys.output_errors = {109, 112};
    Console console(sys);
    console.write(std::string(128, 'a'));
    console.write(std::string(128, 'b'));
    console.write("c");
    console.write_out();
    EXPECT_EQ(sys.out, "c");
    EXPECT_EQ(console.take_pending(), 112U) << "a later failure overwrites an earlier one";
    EXPECT_EQ(console.take_pending(), 0U) << "taking the code clears it";
}

// The stream asks for the file type again on the next write after a failed open, so changing the
// type in between is enough to recover. Only the text written while it could not open is gone.
TEST(OutputStreamTest, FailedOpenClosesTheHandleAndIsTriedAgain)
{
    FakeSystem sys;
    sys.output_type = FileType::unknown;
    Console console(sys);
    console.write("lost");
    EXPECT_EQ(console.take_pending(), kCodeOutputNotOpen);
    EXPECT_EQ(sys.closes, 1);
    sys.output_type = FileType::disk;
    console.write("kept");
    console.write_out();
    EXPECT_EQ(sys.out, "kept");
    EXPECT_EQ(console.take_pending(), 0U);
}

// Reads up to the first kEndOfInput, which a failed read gives as well; callers check at_end() to
// tell a lasting end from that.
std::string drain(Console& console)
{
    std::string got;
    for (int c; (c = console.next()) != kEndOfInput;) got += static_cast<char>(c);
    return got;
}

TEST(InputStreamTest, ByteTwentySixEndsInputForGoodWithoutBeingConsumed)
{
    FakeSystem sys;
    // The literal is split because "\x1Acd" would read c and d as further hex digits. All five
    // bytes arrive in one fill, so reads stays 1 however often next() is called at the end.
    sys.input = std::string("ab\x1A" "cd", 5);
    Console console(sys);
    EXPECT_EQ(drain(console), "ab");
    EXPECT_TRUE(console.at_end());
    EXPECT_EQ(console.next(), kEndOfInput);
    console.put_back();
    EXPECT_EQ(console.next(), kEndOfInput) << "end of input is not put back";
    EXPECT_EQ(sys.reads, 1);
}

// The third scripted read holds "34" to show that the end lasts: a stream that filled again would
// return '3' and count a third read. A broken pipe is an ordinary end here and leaves no pending
// code.
TEST(InputStreamTest, ZeroByteFillAndBrokenPipeAreTheEnd)
{
    for (std::uint32_t error : {0U, kErrorBrokenPipe}) {
        FakeSystem sys;
        sys.scripted_reads = {{"12", 0}, {"", error}, {"34", 0}};
        Console console(sys);
        EXPECT_EQ(drain(console), "12");
        EXPECT_TRUE(console.at_end());
        EXPECT_EQ(console.next(), kEndOfInput);
        EXPECT_EQ(sys.reads, 2) << "no fill after the end";
        EXPECT_EQ(console.take_pending(), 0U);
    }
}

// Here kEndOfInput stands for one failed call only: at_end() stays false, and the next call fills
// again and gets '7'.
TEST(InputStreamTest, OtherReadFailureEndsOneReadAndIsRetried)
{
    FakeSystem sys;
    sys.scripted_reads = {{"", kErrorAccessDenied}, {"7", 0}};
    Console console(sys);
    EXPECT_EQ(console.next(), kEndOfInput);
    EXPECT_FALSE(console.at_end());
    EXPECT_EQ(console.take_pending(), kErrorAccessDenied);
    EXPECT_EQ(console.next(), '7');
}

TEST(InputStreamTest, PutBackReturnsTheLastByteAcrossRefills)
{
    FakeSystem sys;
    // Exactly one buffer of x's, so 'y' is the first byte of the second fill and put_back has to
    // work right after a refill.
    sys.input.assign(128, 'x');
    sys.input += 'y';
    Console console(sys);
    for (int i = 0; i < 128; ++i) console.next();
    EXPECT_EQ(console.next(), 'y');
    console.put_back();
    EXPECT_EQ(console.next(), 'y');
    EXPECT_EQ(console.next(), kEndOfInput);
}

// The input holds text, so the end seen here comes from the failed open and not from an empty
// stream; it is not a lasting one.
TEST(InputStreamTest, UnopenableInputReadsAsEndWithCode104)
{
    FakeSystem sys;
    sys.input_type = FileType::unknown;
    sys.input = "5\n";
    Console console(sys);
    EXPECT_EQ(console.next(), kEndOfInput);
    EXPECT_EQ(console.take_pending(), kCodeInputNotOpen);
    EXPECT_FALSE(console.at_end());
}

TEST(InputStreamTest, HighBytesAreReadAsTheirValues)
{
    FakeSystem sys;
    sys.input = "\xF5\xFF";
    Console console(sys);
    EXPECT_EQ(console.next(), 0xF5);
    EXPECT_EQ(console.next(), 0xFF);
}

} // namespace
} // namespace lnseries::test
