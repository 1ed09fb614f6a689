// The reading rules: real and integer tokens, token limits, skipping, and
// the line read.
#include "console/console.h"
#include "console/fake_system.h"
#include "console/number_reading.h"
#include "extended/extended_bits.h"
#include "extended/numeric_environment_fixture.h"
#include "extended/numeric_fault.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace lnseries::test {
namespace {

using NumberReadingTest = WithNumericEnvironment;

struct RealCase {
    const char* token;
    double value; // stored binary64
};

// Some expectations go against plain arithmetic: a token may lack digits before or after the point
// or the e ("." and "e5" are zero), and an exponent of 5120 gives infinity even for zero digits,
// so "0e5120" is infinite.
TEST_F(NumberReadingTest, RealTokensThatAreNumbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The two tokens near one straddle a rounding boundary. The binary64 below 1 is 1 - 2^-53, and
    // halfway up to 1 lies 0.99999999999999994449 or so; a last digit of 5 is above that and gives
    // 1.0, a 4 is below and gives the neighbour.
    const RealCase cases[] = {
        {"5.", 5},          {".", 0},        {"-.", -0.0},       {"e5", 0},      {".e5", 0},
        {"+.5e+1", 5},      {"0012", 12},    {"0.5", 0.5},       {"0.1", 0.1},   {"1e-3", 1e-3},
        {"-0", -0.0},       {"1e5120", inf}, {"0e5120", inf},    {"-0e5120", -inf}, {"1e-5120", 0},
        {"1e-400", 0},      {"0.05e1", 0.5}, {"1e-323", 1e-323}, {"0.99999999999999995", 1.0},
        {"0.99999999999999994", 0x1.fffffffffffffp-1},
        {"0.935363", std::bit_cast<double>(std::uint64_t{0x3FEDEE7E62DC6E2A})},
        // The third step of the scaling (10^512 and up): without it 1e-600
        // would be about 1e-88.
        {"1e-600", 0},      {"-1e-1000", -0.0},
        // Exponents past any counter's range, without leading zeros.
        {"0.5e4294967296", inf}, {"0.5e-4294967296", 0}, {"1e18446744073709551617", inf},
        {"1e-18446744073709551617", 0},
    };
    for (const RealCase& c : cases) {
        const auto v = parse_real(c.token);
        ASSERT_TRUE(v.has_value()) << c.token;
        // Bit patterns are compared because == takes 0.0 and -0.0 as equal, and the sign of a zero
        // is part of the expected result here.
        EXPECT_EQ(bits(v->store()), bits(c.value)) << c.token;
    }
}

TEST_F(NumberReadingTest, RealTokensThatAreNotNumbers)
{
    // One bad character refuses the whole token; no value is taken from the good part ahead of it.
    // An e with nothing before it passes, but it needs a digit after it.
    for (const char* token : {"+", "-", "E", "1e", "1e+", "0,5", "1.2.3", "--1", "0x10", "1e5x", ".e", "0.5e+-1",
                              "0.5.", "0.5!", "abc", "5\xE0"}) {
        EXPECT_FALSE(parse_real(token).has_value()) << token;
    }
}

TEST_F(NumberReadingTest, RealOverflowInsideTheScalingFaults)
{
    // The largest extended value is about 1.19e4932, so these are out of range, yet their
    // exponents are below 5120. They fault, while "1e5120" in the table above gives infinity
    // quietly.
    for (const char* token : {"1e4933", "10e5119", "1e5000"}) {
        try {
            parse_real(token);
            ADD_FAILURE() << token;
        } catch (const NumericFault& f) {
            EXPECT_EQ(f.fault, Fault::overflow) << token;
        }
    }
}

TEST_F(NumberReadingTest, IntegerTokens)
{
    // Hexadecimal digits fill a 32-bit pattern that is then read as signed, so $FFFFFFFF is -1 and
    // its negation is 1. Decimal digits must fit the signed range.
    const std::pair<const char*, std::int32_t> numbers[] = {
        {"0012", 12}, {"$A", 10}, {"x1F", 31}, {"0x10", 16}, {"0X10", 16}, {"-$1", -1}, {"$FFFFFFFF", -1},
        {"-2147483648", -2147483647 - 1}, {"2147483647", 2147483647}, {"$80000000", -2147483647 - 1},
        {"-$FFFFFFFF", 1}, {"+7", 7}, {"0", 0},
    };
    for (const auto& [token, value] : numbers) {
        const auto v = parse_integer(token);
        ASSERT_TRUE(v.has_value()) << token;
        EXPECT_EQ(*v, value) << token;
    }
    // Too many digits must be refused, not wrapped: kept to 32 bits, 21474836470 would become -10
    // and $1FFFFFFFF would become -1.
    for (const char* token : {"2147483648", "$100000000", "2.5", "1e3", "$", "0x", "-", "+", "-2147483649",
                              "$1FFFFFFFF", "1,5", "5\xE0", "$G", "21474836470"}) {
        EXPECT_FALSE(parse_integer(token).has_value()) << token;
    }
}

// The system is declared ahead of the console because members are built in that order and the
// console is given a reference to it.
struct Reading {
    FakeSystem sys;
    Console console{sys};

    explicit Reading(std::string input) { sys.input = std::move(input); }
    std::string rest()
    {
        std::string got;
        // The result stays an int until it has been compared, so that the end marker is tested
        // before the value is narrowed to a char.
        for (int c; (c = console.next()) != kEndOfInput;) got += static_cast<char>(c);
        return got;
    }
};

TEST_F(NumberReadingTest, TokensSkipSeparatorsAndStopAtTheLimit)
{
    // The length 13 is given because the text holds a zero byte, at which a plain C string would
    // end.
    Reading r(std::string("\n\n \t\x01\0 0.5 3\n", 13));
    EXPECT_EQ(read_real(r.console).store(), 0.5);
    EXPECT_EQ(r.rest(), " 3\n") << "the separator behind the token is put back";

    // Of the 70 digits the token takes 64; the other six stay in the input and would start the
    // next token.
    Reading longer(std::string(70, '1') + '\n');
    EXPECT_EQ(read_token(longer.console, kRealTokenLimit), std::string(64, '1'));
    EXPECT_EQ(longer.rest(), "111111\n");
}

TEST_F(NumberReadingTest, ReadsAtEndOfInputGiveZeroWithoutACode)
{
    // The first read uses up the blanks, so the second one starts right at the end of input.
    Reading r("  \n");
    const Extended v = read_real(r.console);
    EXPECT_TRUE(v.is_zero());
    EXPECT_FALSE(v.sign_bit());
    EXPECT_EQ(read_integer(r.console), 0);
    EXPECT_EQ(r.console.take_pending(), 0U);
}

TEST_F(NumberReadingTest, NotANumberLeavesCode106)
{
    Reading real("abc\n");
    read_real(real.console);
    EXPECT_EQ(real.console.take_pending(), kCodeInvalidNumber);
    Reading integer("2.5\n");
    read_integer(integer.console);
    EXPECT_EQ(integer.console.take_pending(), kCodeInvalidNumber);
}

TEST_F(NumberReadingTest, LineReadEnds)
{
    // A CR alone does not end the line; the LF does. The byte 0x1A counts as the end of input, so
    // the text behind it is never delivered.
    const std::pair<std::string, std::string> cases[] = {
        {"abc\nrest", "rest"},    {"abc\r\nrest", "rest"}, {"a\rb\nrest", "rest"},
        {"a\r\r\nrest", "rest"},  {"abc\r", ""},           {"abc", ""},
        {"\nrest", "rest"},       {"ab\x1A\nrest", ""},
    };
    for (const auto& [input, rest] : cases) {
        Reading r(input);
        read_line(r.console);
        EXPECT_EQ(r.rest(), rest) << input;
    }
}

} // namespace
} // namespace lnseries::test
