// Values of the series evaluation, bit for bit, from the worked cases of the
// program's documentation and its hardest corners.
#include "extended/extended_bits.h"
#include "extended/numeric_environment_fixture.h"
#include "extended/numeric_fault.h"
#include "series/series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace lnseries {
namespace {

using SeriesTest = test::WithNumericEnvironment;

using test::bits;

// Comparing bit patterns tells 0.0 from -0.0 and leaves no rounding slack.
#define EXPECT_SAME_DOUBLE(a, b) EXPECT_EQ(bits(a), bits(b)) << (a) << " vs " << (b)

// s is the reference value, s1 the sum of n terms, s2 the sum under tolerance e, and s3 that sum
// carried on under the reduced tolerance. terms3 counts from the first term, so it includes
// terms2.
struct Case {
    double x;
    std::int32_t n;
    double e;
    double s, s1, s2;
    std::int32_t terms2;
    double s3;
    std::int32_t terms3;
};

// With x = -0.5 and e = 0.1, -0.5 and -0.125 are added but -0.0417 is not: -0.625 after 2 terms.
// With x = e = 0.1 the first term only equals the tolerance, so none is added.
const Case kCases[] = {
    {0.5, 5, 0.001, 0.40546510810816438, 0.40729166666666666, 0.40580357142857143, 7, 0.40553230406746033, 9},
    {-0.5, 3, 0.1, -0.69314718055994529, -0.66666666666666663, -0.625, 2, -0.68229166666666663, 4},
    {-0.9999999999999999, 3, 0.1, -36.736800569677101, -1.8333333333333330, -2.8289682539682532, 9,
     -5.1773775176396075, 99},
    {0.1, 1, 0.1, 0.095310179804324865, 0.1, 0.0, 0, 0.1, 1},
    {0.0, 4, 0.5, 0.0, 0.0, 0.0, 0, 0.0, 0},
};

TEST_F(SeriesTest, WorkedCases)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.x);
        EXPECT_SAME_DOUBLE(reference_value(c.x), c.s);
        EXPECT_SAME_DOUBLE(n_term_sum(c.x, c.n), c.s1);
        const ToleranceState s2 = tolerance_sum(c.x, c.e);
        EXPECT_SAME_DOUBLE(s2.sum, c.s2);
        // k is the index of the first term not added, hence the 1 taken off.
        EXPECT_EQ(s2.k - 1, c.terms2);
        const ToleranceState s3 = continue_tolerance_sum(c.x, reduced_tolerance(c.e), s2);
        EXPECT_SAME_DOUBLE(s3.sum, c.s3);
        EXPECT_EQ(s3.k - 1, c.terms3);
    }
}

// Rounding once to binary64, or computing in binary64, gives one unit more.
TEST_F(SeriesTest, StoresRoundTwice)
{
    EXPECT_SAME_DOUBLE(n_term_sum(0.98, 5), 0.76372278602666654);
    EXPECT_EQ(tolerance_sum(0.98, 0.001).k - 1, 109);
    const ToleranceState s2 = tolerance_sum(0.98, 0.001);
    EXPECT_EQ(continue_tolerance_sum(0.98, reduced_tolerance(0.001), s2).k - 1, 194);
}

TEST_F(SeriesTest, ReferenceValueOfTheExtendedSum)
{
    EXPECT_SAME_DOUBLE(reference_value(1e-20), 0.0);
    EXPECT_SAME_DOUBLE(reference_value(-0x1p-65), 0.0);
    // Half the extended spacing above 1, a tie that rounds to even, so 1 + x is exactly 1.
    EXPECT_SAME_DOUBLE(reference_value(0x1p-64), 0.0);
    EXPECT_SAME_DOUBLE(reference_value(1e-18), 9.7578195523695399e-19);
    // 1e-18 is about 9.22 spacings of 2^-63, so 1 + x keeps 9 of them.
    EXPECT_SAME_DOUBLE(reference_value(1e-18), 9 * 0x1p-63);
}

TEST_F(SeriesTest, SubnormalTolerances)
{
    const double e = 1e-323;
    // 1e-323 is stored as 2 units of 2^-1074; a tenth of that rounds to zero.
    EXPECT_EQ(reduced_tolerance(e), 0.0);
    const ToleranceState s2 = tolerance_sum(0.5, e);
    EXPECT_EQ(s2.k - 1, 1062);
    const ToleranceState s3 = continue_tolerance_sum(0.5, reduced_tolerance(e), s2);
    // Under a zero tolerance the loop ends only once the stored power is zero: 2^-1074 is the last
    // non-zero power of 0.5.
    EXPECT_EQ(s3.k - 1, 1074);
    EXPECT_SAME_DOUBLE(s2.sum, 0.40546510810816427);
    EXPECT_SAME_DOUBLE(s3.sum, 0.40546510810816427);
}

// With E / 10 stored as zero and |x| > 1/2 the power settles at a non-zero
// subnormal: the loop would pass the largest term index.
TEST_F(SeriesTest, TermIndexPastItsRangeFaults)
{
    // The power is 5 subnormal units: times 0.9, stored slightly high, it is just over 4.5 and
    // rounds back to 5. The index starts 47 below the largest.
    const ToleranceState stuck{0.0, 5 * 0x1p-1074, 2147483600};
    try {
        continue_tolerance_sum(0.9, 0.0, stuck);
        FAIL() << "no fault";
    } catch (const NumericFault& f) {
        EXPECT_EQ(f.fault, Fault::integer_overflow);
    }
}

} // namespace
} // namespace lnseries
