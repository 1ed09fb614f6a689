// The two forms of a binary64 value that read back to the same bits.
#include "command_line/binary64_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace lnseries::test {
namespace {

double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

struct FormsCase {
    std::uint64_t bits;
    const char* hex;
    const char* decimal;
};

// The forms of the C library's "%a" and "%.17g" (glibc), written out so that
// every platform is held to them.
TEST(Binary64TextTest, TheFormsOfPrintf)
{
    const FormsCase cases[] = {
        {0x3FDA111111111111, "0x1.a111111111111p-2", "0.40729166666666666"},
        {0x3FF0000000000000, "0x1p+0", "1"},
        {0xBFE0000000000000, "-0x1p-1", "-0.5"},
        {0x0000000000000000, "0x0p+0", "0"},
        {0x8000000000000000, "-0x0p+0", "-0"},
        {0x0000000000000001, "0x0.0000000000001p-1022", "4.9406564584124654e-324"},
        {0x000FFFFFFFFFFFFF, "0x0.fffffffffffffp-1022", "2.2250738585072009e-308"},
        {0x0010000000000000, "0x1p-1022", "2.2250738585072014e-308"},
        {0x7FEFFFFFFFFFFFFF, "0x1.fffffffffffffp+1023", "1.7976931348623157e+308"},
        {0x3C32725DD1D243AC, "0x1.2725dd1d243acp-60", "1.0000000000000001e-18"},
        {0xC0425E4F7B2737FA, "-0x1.25e4f7b2737fap+5", "-36.736800569677101"},
        {0x3F50624DD2F1A9FC, "0x1.0624dd2f1a9fcp-10", "0.001"},
    };
    for (const FormsCase& c : cases) {
        const double v = from_bits(c.bits);
        EXPECT_EQ(hex_text(v), c.hex);
        EXPECT_EQ(decimal_text(v), c.decimal);
    }
}

// Random bits of every finite value: both forms read back to the same bits,
// and where the C library is glibc they are its "%a" and "%.17g".
TEST(Binary64TextTest, RandomValuesReadBack)
{
    std::mt19937_64 random(20261226);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t bits = random();
        const double v = from_bits(bits);
        if (!std::isfinite(v)) continue;
        const std::string hex = hex_text(v);
        const std::string decimal = decimal_text(v);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(std::strtod(hex.c_str(), nullptr)), bits) << hex;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(std::strtod(decimal.c_str(), nullptr)), bits) << decimal;
#ifdef __GLIBC__
        char printed[64];
        std::snprintf(printed, sizeof printed, "%a", v);
        ASSERT_EQ(hex, printed);
        std::snprintf(printed, sizeof printed, "%.17g", v);
        ASSERT_EQ(decimal, printed);
#endif
    }
}

} // namespace
} // namespace lnseries::test
