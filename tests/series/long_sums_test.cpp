// Sums of about 10^8 terms near -1 and near +1, the N-term sum and a
// tolerance loop: the fast loops gather hundreds of blocks of terms at a
// time into their sums there, as far as the sums' room allows. Each is
// checked against the bits the reference loops give, stored below: the
// reference loops take several nanoseconds a term, the fast ones a fraction
// of one. StoredSumsAreThoseOfTheReferenceLoops derives the stored bits again
// where the reference loops are fast (the x87 unit, no emulator, no
// sanitizers), and anywhere with LNSERIES_LONG_DIFFERENTIAL=1. Builds that
// run many times slower (LNSERIES_SLOW_TESTS) take the sums of 10^7 terms
// only.
#include "extended/extended_bits.h"
#include "extended/numeric_environment_fixture.h"
#include "series/form_calls.h"
#include "series/reference_loops.h"
#include "series/series.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace lnseries {
namespace {

using LongSumsTest = test::WithNumericEnvironment;
using test::bits;

#if defined(LNSERIES_SLOW_TESTS)
constexpr std::int32_t kMostTerms = 10'000'000;
#else
constexpr std::int32_t kMostTerms = 100'000'000;
#endif

constexpr double kNearMinusOne = -0.999999999999;
constexpr double kNearOne = 0.999999999999;

struct NTermSum {
    double x;
    std::int32_t n;
    double s1;
};
const NTermSum kNTermSums[] = {
    {kNearMinusOne, 100'000'000, -0x1.2ff6f9604bfd6p+4},
    {kNearOne, 100'000'000, 0x1.62e42fc4b134fp-1},
    {kNearMinusOne, 10'000'000, -0x1.0b1ff4534316fp+4},
    {kNearOne, 10'000'000, 0x1.62e42e4224ca7p-1},
};

// The tolerance loop from the first term: E = 10^-8 takes about 10^8 terms
// there, 10^-7 about 10^7.
struct ToleranceSum {
    double x;
    double e;
    ToleranceState end;
};
const ToleranceSum kToleranceSums[] = {
    {kNearMinusOne, 1e-8, {-0x1.2ff69088c7121p+4, -0x1.fff2e521dd85ep-1, 99'990'002}},
    {kNearOne, 1e-8, {0x1.62e4301a9657p-1, -0x1.fff2e521dd85ep-1, 99'990'002}},
    {kNearMinusOne, 1e-7, {-0x1.0b1fe9d6ebcafp+4, -0x1.fffeb077679adp-1, 9'999'901}},
    {kNearOne, 1e-7, {0x1.62e42e4223b0ep-1, 0x1.fffeb077679adp-1, 9'999'901}},
};

// The program's own loops, the split form of the table, which every build
// with the fast loops runs, and the table's forms that run here but that
// the dispatch passes over (the two-lane form natively).
struct Form {
    const char* name;
    const LoopForm* form; // nullptr: the program's own loops

    NTermWalk n_term_walk(double x, std::int32_t n) const
    {
        return form == nullptr ? lnseries::n_term_walk(x, n, kNoTolerance, kNoTolerance)
                               : test::walk_of(*form, x, n, kNoTolerance, kNoTolerance);
    }
    ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from) const
    {
        return form == nullptr ? lnseries::continue_tolerance_sum(x, e, from) : test::tolerance_of(*form, x, e, from);
    }
};
std::vector<Form> forms()
{
    std::vector<Form> all = {{"dispatched", nullptr}, {"split", find_loop_form("split")}};
    for (const LoopForm* form : loop_forms())
        if (!form->dispatch_may_pick() && form->why_not_here() == nullptr) all.push_back({form->name, form});
    return all;
}

void expect_end(const ToleranceState& got, const ToleranceSum& c, const char* name)
{
    EXPECT_EQ(bits(got.sum), bits(c.end.sum)) << name << ", x = " << c.x << ", E = " << c.e << ": " << std::hexfloat
                                              << got.sum << " vs " << c.end.sum;
    EXPECT_EQ(bits(got.a), bits(c.end.a)) << name << ", x = " << c.x << ", E = " << c.e;
    EXPECT_EQ(got.k, c.end.k) << name << ", x = " << c.x << ", E = " << c.e;
}

bool terms_within_build(std::int64_t terms) { return terms <= kMostTerms; }

TEST_F(LongSumsTest, FastLoopsGiveTheStoredSums)
{
    for (const NTermSum& c : kNTermSums) {
        if (!terms_within_build(c.n)) continue;
        for (const Form& form : forms()) {
            const double s1 = form.n_term_walk(c.x, c.n).s1;
            EXPECT_EQ(bits(s1), bits(c.s1)) << form.name << ", x = " << c.x << ", N = " << c.n << ": "
                                            << std::hexfloat << s1 << " vs " << c.s1;
        }
    }
    for (const ToleranceSum& c : kToleranceSums) {
        if (!terms_within_build(c.end.k)) continue;
        for (const Form& form : forms())
            expect_end(form.continue_tolerance_sum(c.x, c.e, ToleranceState{0.0, c.x, 1}), c, form.name);
    }
}

TEST_F(LongSumsTest, StoredSumsAreThoseOfTheReferenceLoops)
{
#if defined(LNSERIES_SOFT_EXTENDED) || defined(LNSERIES_SLOW_TESTS)
    if (std::getenv("LNSERIES_LONG_DIFFERENTIAL") == nullptr)
        GTEST_SKIP() << "the reference loops are slow in this build: set LNSERIES_LONG_DIFFERENTIAL=1";
#endif
    for (const NTermSum& c : kNTermSums) {
        const double s1 = reference::n_term_sum(c.x, c.n);
        EXPECT_EQ(bits(s1), bits(c.s1)) << "x = " << c.x << ", N = " << c.n << ": " << std::hexfloat << s1;
    }
    for (const ToleranceSum& c : kToleranceSums)
        expect_end(reference::continue_tolerance_sum(c.x, c.e, ToleranceState{0.0, c.x, 1}), c, "reference");
}

} // namespace
} // namespace lnseries
