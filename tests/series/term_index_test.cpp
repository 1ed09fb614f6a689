// The proof that a tolerance loop passes the last term index, against the
// last term worked out here another way: in long double, from the exact
// power |a| |x|^(2147483647 - k). Every stored power of the loop is within
// a few parts in 2^22 of it, and the proof gives up at most about 2^-18 of
// it on purpose: a tolerance 2^-16 below the last term is to be found
// passing, and one at the last term not.
#include "series/term_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace lnseries {
namespace {

struct LoopState {
    double x;
    double a; // the stored power of term k
    std::int32_t k;
};

// |a| |x|^(2147483647 - k) / 2147483647.
long double last_term(const LoopState& s)
{
    const long double steps = static_cast<long double>(kLastTermIndex) - s.k;
    return std::fabs(static_cast<long double>(s.a)) * std::pow(std::fabs(static_cast<long double>(s.x)), steps) /
           kLastTermIndex;
}

TEST(TermIndexTest, ALoopIsFoundToPassTheLastIndexOnlyWhenItsLastTermExceedsE)
{
    const LoopState states[] = {
        {0.9999999999, 0.9, 1},
        {-0.9999999999, -0.5, 1000},
        {0.99999999999999989, 1 - 0x1p-22, kLastTermIndex - 200'000},
        {-0.99999999999999989, -0.99999999999999989, 1},
        {0.999999, 0.25, kLastTermIndex - 100'000'000},
        {-0.99999999, -0.001, 100'000'000},
        {0.9999999999, 0.7, kLastTermIndex - 1},
        {-0.9999999999, 0.7, kLastTermIndex - 2},
        {0.9999999999, -0.3, kLastTermIndex},
    };
    for (const LoopState& s : states) {
        const long double last = last_term(s);
        const double below = static_cast<double>(last * (1 - 0x1p-16L));
        const double at = static_cast<double>(last);
        const double above = static_cast<double>(last * (1 + 0x1p-16L));
        EXPECT_TRUE(runs_past_last_index(s.x, s.a, s.k, below))
            << "x = " << s.x << ", a = " << s.a << ", k = " << s.k << ", E = " << below;
        for (const double e : {at, above})
            EXPECT_FALSE(runs_past_last_index(s.x, s.a, s.k, e))
                << "x = " << s.x << ", a = " << s.a << ", k = " << s.k << ", E = " << e;
    }
}

} // namespace
} // namespace lnseries
