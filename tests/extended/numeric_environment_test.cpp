// The numeric environment as the run's start-up leaves it, whatever control
// word the run-time library's own start-up chose.
#include "extended/extended.h"
#include "extended/numeric_environment.h"

#include <gtest/gtest.h>

namespace lnseries {
namespace {

// Bit 6 of the x87 control word is reserved and reads back as set whatever
// was loaded.
constexpr std::uint16_t kReservedBit = 0x0040;

TEST(NumericEnvironmentTest, LoadSetsTheControlWord)
{
    load_numeric_environment();
    const std::uint16_t word = current_control_word();
    if (word == 0) GTEST_SKIP() << "the software extended form has no control word";
    EXPECT_EQ(word | kReservedBit, kControlWord | kReservedBit) << std::hex << word;
}

// 1 + 2^-63 needs the 64-bit significand: under a 53-bit precision control
// the sum would round back to 1.
TEST(NumericEnvironmentTest, SumsKeepA64BitSignificand)
{
    load_numeric_environment();
    const Extended tiny = Extended::from_parts(false, 16383 - 63, 0x8000000000000000ULL);
    const Extended one = Extended::from_int32(1);
    EXPECT_EQ((one + tiny) - one, tiny);
    // Ties to even: 1 + 2^-64 lies halfway and rounds to 1.
    const Extended half_ulp = Extended::from_parts(false, 16383 - 64, 0x8000000000000000ULL);
    EXPECT_EQ(one + half_ulp, one);
}

} // namespace
} // namespace lnseries
