// The magnitude the fast loops' tests take: the value with its sign bit
// cleared and every other bit kept, for the values the loops meet (zeros,
// subnormal and normal numbers, infinities) and a NaN's payload too. On
// 32-bit x86 it is a vector mask rather than std::fabs: a mask on the wrong
// lane or the wrong bit shows here.
#include "series/fast/magnitude.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

TEST(MagnitudeTest, ClearsTheSignBitAndKeepsEveryOther)
{
    const std::uint64_t cases[] = {
        0x0000000000000000, // +0
        0x8000000000000000, // -0
        0x8000000000000001, // -2^-1074, the smallest subnormal
        0x800FFFFFFFFFFFFF, // the largest subnormal, negative
        0x8010000000000000, // -2^-1022
        0xBFEFFFFFFFFFFFFF, // the largest binary64 below 1, negative
        0x3FF8000000000000, // 1.5
        0xC3E0000000000000, // -2^63
        0xFFEFFFFFFFFFFFFF, // the most negative finite
        0xFFF0000000000000, // -infinity
        0x7FF0000000000000, // +infinity
        0xFFF8000000000123, // a negative quiet NaN with a payload
    };
    for (const std::uint64_t bits : cases) {
        const double magnitude = lnseries::fast::magnitude(std::bit_cast<double>(bits));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(magnitude), bits & ~kSignBit) << std::hex << bits;
    }
}

} // namespace
