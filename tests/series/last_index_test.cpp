// Tolerance loops that end a few thousand terms past the last term index,
// too close for the check before the loop to be sure of it: the index
// check within the fast loops must raise the fault the reference loops
// raise at the last index, whichever of the four places in a block of four
// terms the loop starts from.
#include "extended/extended_bits.h"
#include "extended/numeric_environment_fixture.h"
#include "extended/numeric_fault.h"
#include "extended/processor.h"
#include "series/fast/fast_loops.h"
#include "series/reference_loops.h"
#include "series/series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace lnseries {
namespace {

constexpr std::int32_t kLastIndex = std::numeric_limits<std::int32_t>::max();

using LastIndexTest = test::WithNumericEnvironment;
using test::bits;

struct Form {
    const char* name;
    ToleranceState (*continue_tolerance_sum)(double, double, ToleranceState);
};
const Form kForms[] = {
    {"reference", reference::continue_tolerance_sum},
    {"dispatched", continue_tolerance_sum},
    {"split", fast::split::continue_tolerance_sum},
#if !defined(LNSERIES_WASM)
    {"two_lane", fast::simd128::continue_tolerance_sum},
#endif
};

// x = 1 - 2^-53 from a power near 1: the power loses one unit of 2^-53 a
// term, so the terms fall as 1/k and E = a / m ends the loop at about term
// m. The start is 5000 terms before the last index, plus 0 to 3.
constexpr double kBelowOne = 0.99999999999999989;
constexpr double kPower = 1 - 0x1p-22;

ToleranceState start(int alignment) { return {0.69, kPower, kLastIndex - 5000 + alignment}; }

TEST_F(LastIndexTest, ALoopEndingAFewThousandTermsPastTheLastIndexFails)
{
    for (int alignment = 0; alignment < 4; ++alignment) {
        for (const double past : {1.0, 100.0, 3000.0, 5000.0}) {
            const double e = kPower / (kLastIndex + past);
            for (const Form& form : kForms) {
                std::string outcome;
                try {
                    const ToleranceState end = form.continue_tolerance_sum(kBelowOne, e, start(alignment));
                    outcome = "ended at k = " + std::to_string(end.k);
                } catch (const NumericFault& f) {
                    outcome = f.fault == Fault::integer_overflow ? "integer overflow" : "another fault";
                }
                EXPECT_EQ(outcome, "integer overflow")
                    << form.name << ", from " << start(alignment).k << ", " << past << " terms past the last index";
            }
        }
    }
}

// The same loops with E a little larger end before the last index, as the
// reference loops do.
TEST_F(LastIndexTest, ALoopEndingJustBeforeTheLastIndexEndsThere)
{
    for (int alignment = 0; alignment < 4; ++alignment) {
        for (const double before : {1.0, 3.0, 1000.0}) {
            const double e = kPower / (kLastIndex - before);
            const ToleranceState reference = reference::continue_tolerance_sum(kBelowOne, e, start(alignment));
            ASSERT_GT(reference.k, kLastIndex - 1010);
            for (const Form& form : kForms) {
                const ToleranceState end = form.continue_tolerance_sum(kBelowOne, e, start(alignment));
                EXPECT_EQ(end.k, reference.k) << form.name << ", from " << start(alignment).k;
                EXPECT_EQ(bits(end.a), bits(reference.a)) << form.name << ", from " << start(alignment).k;
                EXPECT_EQ(bits(end.sum), bits(reference.sum)) << form.name << ", from " << start(alignment).k;
            }
        }
    }
}

} // namespace
} // namespace lnseries
