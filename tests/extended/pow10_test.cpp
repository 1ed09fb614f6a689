// The power-of-ten factors, re-derived from exact integer powers, and the
// scaling's limits.
#include "extended/numeric_environment_fixture.h"
#include "extended/numeric_fault.h"
#include "extended/pow10.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace lnseries {
namespace {

// 10^p as little-endian 32-bit limbs.
std::vector<std::uint32_t> exact_power_of_ten(int p)
{
    std::vector<std::uint32_t> limbs{1};
    for (int i = 0; i < p; ++i) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            // The product cannot overflow: a full limb times 10 plus a carry of at most 9 stays
            // below 2^36.
            const std::uint64_t v = std::uint64_t{limb} * 10 + carry;
            limb = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        // Only a nonzero carry adds a limb, so the top limb is never zero and the search for the
        // highest set bit in nearest_80bit ends inside it.
        if (carry) limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    return limbs;
}

bool bit(const std::vector<std::uint32_t>& limbs, int i)
{
    // A negative index reads as 0, which pads powers shorter than 64 bits; an index past the top
    // limb is not checked.
    return i >= 0 && (limbs[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1U;
}

// 10^p rounded to a 64-bit significand, ties to even: {significand, exponent}.
std::pair<std::uint64_t, int> nearest_80bit(int p)
{
    const auto limbs = exact_power_of_ten(p);
    int top = static_cast<int>(limbs.size()) * 32 - 1;
    while (!bit(limbs, top)) --top;
    std::uint64_t sig = 0;
    // For 10^1 the top bit is 3, and 1010 followed by 60 padding zeros gives 0xA000000000000000.
    for (int i = top; i > top - 64; --i) sig = (sig << 1) | (bit(limbs, i) ? 1U : 0U);
    const int round_bit = top - 64;
    bool sticky = false;
    for (int i = round_bit - 1; i >= 0 && !sticky; --i) sticky = bit(limbs, i);
    int exponent = top;
    if (bit(limbs, round_bit) && (sticky || (sig & 1U))) {
        // A significand of all ones wraps to 0 when rounded up; the value is then the next power
        // of two, 2^63 with the exponent one higher.
        if (++sig == 0) {
            sig = 1ULL << 63;
            ++exponent;
        }
    }
    return {sig, exponent};
}

using Pow10Test = test::WithNumericEnvironment;

TEST_F(Pow10Test, FactorsAreTheNearest80BitValues)
{
    // One power from each of the three groups sums to any exponent up to 5119, which is 4608 + 480
    // + 31.
    std::vector<int> powers;
    for (int p = 0; p < 32; ++p) powers.push_back(p);
    for (int p = 32; p < 512; p += 32) powers.push_back(p);
    for (int p = 512; p < 5120; p += 512) powers.push_back(p);
    for (int p : powers) {
        const auto [sig, exponent] = nearest_80bit(p);
        const Extended f = pow10_factor(p);
        EXPECT_EQ(f.significand(), sig) << "10^" << p;
        EXPECT_EQ(f.biased_exponent(), exponent + 16383) << "10^" << p;
    }
}

TEST_F(Pow10Test, ScalingLimits)
{
    const Extended one = Extended::from_int32(1);
    // The limit applies even to zero: 5120 gives infinity, while 5119 below leaves zero as it is.
    EXPECT_TRUE(scale_pow10(Extended(), 5120).is_inf()) << "zero scaled past the limit";
    EXPECT_TRUE(scale_pow10(one, 5120).is_inf());
    EXPECT_TRUE(scale_pow10(one, -5120).is_zero());
    EXPECT_FALSE(scale_pow10(one, -5120).sign_bit());
    EXPECT_TRUE(scale_pow10(Extended(), 5119).is_zero());
    EXPECT_EQ(scale_pow10(one, 0), one);
    EXPECT_EQ(scale_pow10(Extended::from_int32(5), -1).store(), 0.5);
    EXPECT_EQ(scale_pow10(one, 308).store(), 1e308);
}

TEST_F(Pow10Test, OverflowInsideTheScalingFaults)
{
    // 10^4933 is the first power of ten above the largest finite value, about 1.19e4932; from 5120
    // on the result is infinity without a fault.
    for (int n : {4933, 5000, 5119}) {
        try {
            scale_pow10(Extended::from_int32(1), n);
            ADD_FAILURE() << "no fault for 1e" << n;
        } catch (const NumericFault& f) {
            EXPECT_EQ(f.fault, Fault::overflow);
        }
    }
    EXPECT_FALSE(scale_pow10(Extended::from_int32(1), 4932).is_inf());
}

} // namespace
} // namespace lnseries
