// The integer, fixed and exponent forms.
#include "console/number_text.h"
#include "extended/numeric_environment_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace lnseries::test {
namespace {

using NumberTextTest = WithNumericEnvironment;

Extended ext(double v) { return Extended::from_double(v); }

TEST_F(NumberTextTest, IntegerForm)
{
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "  0"}, {5, "  5"}, {12, " 12"}, {999, "999"}, {1000, "1000"}, {-5, " -5"},
        {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(integer_text(v, 3), text) << v;
}

TEST_F(NumberTextTest, FixedFormWithTenDecimals)
{
    const std::pair<double, const char*> cases[] = {
        {0.40546510810816438, "0.4054651081"},
        {-0.69314718055994529, "-0.6931471806"},
        {0.0, "0.0000000000"},
        {-0.0, "-0.0000000000"},
        {0.00048828125, "0.0004882813"}, // a tie at the eleventh decimal goes away from zero
        {0.99999999995, "1.0000000000"}, // just below, but 0.99999999995000000 at 17 places
        {-1e-12, "-0.0000000000"},
        {-11.512925464970229, "-11.5129254650"},
        {9.99999999996, "10.0000000000"}, // the carry makes a second integer digit
        {0.0375, "0.0375000000"},
        {12.0, "12.0000000000"},
        {-36.736800569677101, "-36.7368005697"},
        {20.0, "20.0000000000"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(real_text(ext(v), 0, 10), text) << v;
}

TEST_F(NumberTextTest, ExponentFormOfWidth23)
{
    const std::pair<Extended, const char*> cases[] = {
        {ext(0x1p-22), " 2.38418579101563E-0007"}, // a tie at the 16th digit
        {ext(1.0), " 1.00000000000000E+0000"},
        {ext(0.0375), " 3.75000000000000E-0002"},
        {ext(1.5e-7), " 1.50000000000000E-0007"},
        {ext(9.999999999999999), " 1.00000000000000E+0001"}, // carry into the carry place
        {ext(0.0), " 0.00000000000000E+0000"},
        {ext(-2.5), "-2.50000000000000E+0000"},
        {ext(12.0000000000000586), " 1.20000000000000E+0001"}, // cut, not rounded, from 10..16
        {ext(0x1p-1074), " 4.94065645841247E-0324"},
        {Extended::from_parts(false, 1, 1ULL << 63), " 3.36210314311209E-4932"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(real_text(v, 23, -1), text) << text;
}

TEST_F(NumberTextTest, ExponentFormKeepsAllFifteenDigitsOfADeviation)
{
    // |s - s3| for x = -0.5, N = 3, E = 0.1: the 15th digit is cut, not rounded.
    const Extended s = ext(-0.69314718055994529);
    const Extended s3 = ext(-0.68229166666666663);
    EXPECT_EQ(real_text((s - s3).abs(), 23, -1), " 1.08555138932786E-0002");
}

TEST_F(NumberTextTest, WidthPadsAheadOfTheSign)
{
    EXPECT_EQ(real_text(ext(-1.5), 8, 2), "   -1.50");
    EXPECT_EQ(real_text(ext(1.5), 28, -1), "   1.50000000000000000E+0000");
    EXPECT_EQ(real_text(ext(1.5), 12, -1), " 1.500E+0000");
}

// Far beyond 2^64 and far below 2^-64 the digits still come from the value
// scaled below 16, never from the unscaled value.
TEST_F(NumberTextTest, ExponentFormAtTheEndsOfTheExtendedRange)
{
    const std::pair<Extended, const char*> cases[] = {
        {ext(1e300), " 1.00000000000000E+0300"},
        {Extended::from_parts(false, 0x7FFE, ~0ULL), " 1.18973149535723E+4932"}, // the largest
        {Extended::from_parts(true, 0, 1), "-3.64519953188247E-4951"},         // the smallest subnormal
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(real_text(v, 23, -1), text) << text;
}

} // namespace
} // namespace lnseries::test
