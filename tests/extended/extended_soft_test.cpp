// The software extended form on its own, on every processor: its logarithm
// against an independent high-precision reference, and the roundings of its
// arithmetic on known results.
#include "extended/extended_soft.h"

#include "extended/extended_bits.h"
#include "extended/ln2_log2_case.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace lnseries {
namespace {

using test::Bits;
using test::bits_of;
using test::Ln2Log2Case;

#include "extended/ln2_log2_cases.inc"

SoftExtended soft(const Bits& b) { return SoftExtended::from_parts(b.negative, b.exponent, b.significand); }

TEST(SoftExtendedLogarithm, WithinOneUnitAndCorrectlyRounded)
{
    int rounded = 0;
    for (const Ln2Log2Case& c : kLn2Log2Cases) {
        const Bits v{false, c.exponent, c.significand};
        const Bits r = bits_of(ln2_times_log2(soft(v)));
        EXPECT_TRUE(test::within_one_unit(c, r)) << text(v) << " gives " << text(r);
        EXPECT_TRUE(test::correctly_rounded(c, r)) << text(v) << " gives " << text(r);
        rounded += test::correctly_rounded(c, r);
    }
    std::printf("software ln2_times_log2: %d of %zu correctly rounded\n", rounded, std::size(kLn2Log2Cases));
}

TEST(SoftExtendedLogarithm, SpecialValues)
{
    const auto one = SoftExtended::from_int32(1);
    const auto zero = SoftExtended();
    const auto inf = SoftExtended::from_double(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(ln2_times_log2(one).is_zero());
    EXPECT_FALSE(ln2_times_log2(one).sign_bit());
    EXPECT_TRUE(ln2_times_log2(zero).is_inf());
    EXPECT_TRUE(ln2_times_log2(zero).sign_bit());
    EXPECT_EQ(bits_of(ln2_times_log2(inf)), bits_of(inf));
    EXPECT_TRUE(ln2_times_log2(-one).is_nan());
    EXPECT_EQ(ln2_times_log2(SoftExtended::from_int32(2)).significand(), 0xB17217F7D1CF79ACU);
}

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kOnes = ~std::uint64_t{0};
constexpr Bits val(int e, std::uint64_t sig = kTop, bool negative = false)
{
    return {negative, static_cast<std::uint16_t>(e + 16383), sig};
}

struct Known {
    Bits a;
    char op;
    Bits b;
    Bits result;
};

// Results the x87 unit gives (the differential test compares every one).
const Known kKnown[] = {
    {val(0), '+', val(-64), val(0)},                                  // tie stays even
    {val(0, kTop | 1), '+', val(-64), val(0, kTop | 2)},              // tie from odd rounds up
    {val(0, kOnes), '+', val(-64), val(1)},                           // carry into the exponent
    {val(1), '-', val(-64), val(1)},                                  // 2 - 2^-64: tie to 2
    {val(0), '-', val(-65), val(0)},                                  // 1 - 2^-65: tie to 1
    {val(0, kTop | 1U << 31), '*', val(0, kTop | 1U << 31), val(0, kTop | std::uint64_t{1} << 32)},
    {val(0), '/', val(1, kTop | kTop >> 1), val(-2, 0xAAAAAAAAAAAAAAABU)}, // 1 / 3
    {{false, 0, 1}, '/', val(1), {false, 0, 0}},                      // half the smallest: tie to 0
    {{false, 0, 3}, '/', val(1), {false, 0, 2}},                      // 1.5 units: tie to 2
    {val(-16382), '*', val(-1), {false, 0, kTop >> 1}},               // normal to subnormal
    {{false, 0, kOnes >> 1}, '+', {false, 0, 1}, {false, 1, kTop}},   // subnormal to normal
    {{false, 0x7FFE, kOnes}, '+', val(16383 - 64), {false, 0x7FFF, kTop}}, // overflow on a tie
    {{false, 0x7FFE, kOnes}, '*', val(1), {false, 0x7FFF, kTop}},
    {val(0), '/', {false, 0, 0}, {false, 0x7FFF, kTop}},
    {{false, 0, 0}, '/', {false, 0, 0}, {true, 0x7FFF, kTop | kTop >> 1}}, // invalid: default NaN
    {val(3), '-', val(3), {false, 0, 0}},                             // exact cancellation is +0
    {{true, 0, 0}, '+', {true, 0, 0}, {true, 0, 0}},
};

TEST(SoftExtendedArithmetic, KnownRoundings)
{
    for (const Known& k : kKnown) {
        const SoftExtended a = soft(k.a), b = soft(k.b);
        const SoftExtended r = k.op == '+' ? a + b : k.op == '-' ? a - b : k.op == '*' ? a * b : a / b;
        EXPECT_EQ(bits_of(r), k.result) << text(k.a) << ' ' << k.op << ' ' << text(k.b) << " gives "
                                        << text(bits_of(r));
    }
}

// The store rounds the 64-bit significand once more, to 53 bits.
TEST(SoftExtendedStore, RoundsToBinary64)
{
    struct Case {
        Bits v;
        double stored;
    };
    const Case cases[] = {
        {val(0, kTop | 1U << 10), 1.0},                                   // tie stays even
        {val(0, kTop | 3U << 10), 1.0 + 0x1p-51},                         // tie from odd rounds up
        {val(0, kTop | 1U << 10 | 1), 1.0 + 0x1p-52},                     // above the tie
        {val(-1075), 0.0},                                                // half the smallest: tie to 0
        {val(-1075, kTop | 1), 0x1p-1074},
        {val(-1074, kTop | kTop >> 1), 0x1p-1073},                        // 1.5 units: tie to 2
        {val(-1023, kOnes), 0x1p-1022},                                   // subnormal rounds up to normal
        {val(1023, kOnes << 10), std::numeric_limits<double>::infinity()},                               // DBL_MAX + half a unit
        {val(1023, (kOnes << 10) - 1), 1.7976931348623157e308},
        {val(1024), std::numeric_limits<double>::infinity()},
        {val(-16000), 0.0},
        {val(0, kTop, true), -1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(soft(c.v).store()), std::bit_cast<std::uint64_t>(c.stored))
            << text(c.v);
    }
}

TEST(SoftExtendedConversions, ExactWidenings)
{
    EXPECT_EQ(bits_of(SoftExtended::from_double(0x1p-1074)), val(-1074));
    EXPECT_EQ(bits_of(SoftExtended::from_double(-1.5)), val(0, kTop | kTop >> 1, true));
    EXPECT_EQ(bits_of(SoftExtended::from_int32(-2147483647 - 1)), val(31, kTop, true));
    EXPECT_EQ(bits_of(SoftExtended::from_int32(10)), val(3, kTop | kTop >> 2));
    EXPECT_EQ(SoftExtended::from_double(0.1).store(), 0.1);
    EXPECT_EQ(SoftExtended::from_double(5e-324).store(), 5e-324);
}

TEST(SoftExtendedConversions, RoundToNearestInteger)
{
    const SoftExtended half = SoftExtended::from_parts(false, 16382, kTop);
    EXPECT_EQ((SoftExtended::from_int32(2) + half).round_to_uint64(), 2U);
    EXPECT_EQ((SoftExtended::from_int32(3) + half).round_to_uint64(), 4U);
    EXPECT_EQ(half.round_to_uint64(), 0U);
    EXPECT_EQ(soft(val(63, kOnes)).round_to_uint64(), kOnes);
    EXPECT_EQ(soft(val(-1, kTop | 1)).round_to_uint64(), 1U);
}

} // namespace
} // namespace lnseries
