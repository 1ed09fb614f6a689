// The checks of the fast loops' invariants: on in debug builds, where a
// failed one reports its condition and its place and aborts; compiled out
// in the others, where the condition is not even evaluated.
#include "series/fast/debug_check.h"

#include <gtest/gtest.h>

namespace {

#if defined(LNSERIES_FAST_CHECKS)

TEST(FastCheckDeathTest, AFailedCheckReportsItsConditionAndAborts)
{
    const int offset = 3;
    EXPECT_DEATH(LNSERIES_FAST_CHECK(offset < 2), "debug_check_test.cpp:[0-9]+: fast loop check failed: offset < 2");
    LNSERIES_FAST_CHECK(offset > 2);
}

#else

TEST(FastCheckTest, CompiledOutOutsideDebugBuilds)
{
    int evaluated = 0;
    LNSERIES_FAST_CHECK(++evaluated == 0);
    EXPECT_EQ(evaluated, 0);
}

#endif

} // namespace
