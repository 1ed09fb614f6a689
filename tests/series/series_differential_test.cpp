// The fast series loops against the reference loops, bit for bit, in each
// fast form by name: the sums, the powers and term counts the tolerance
// loops leave, and their faults. Set LNSERIES_LONG_DIFFERENTIAL=1 for the
// long comparison (about 1.7 * 10^10 terms, two minutes on four threads for
// the first form, whose reference outcomes the others reuse); it is skipped
// otherwise.
#include "extended/extended_bits.h"
#include "extended/numeric_environment.h"
#include "extended/numeric_environment_fixture.h"
#include "extended/numeric_fault.h"
#include "extended/processor.h"
#include "series/dispatch.h"
#include "series/extended_steps.h"
#include "series/form_calls.h"
#include "series/reference_outcomes.h"
#include "series/series.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace lnseries {
namespace {

constexpr std::int32_t kLastIndex = std::numeric_limits<std::int32_t>::max();

using test::bits;

using test::describe;
using test::outcome;
using test::Outcome;

std::string label(double x, double e)
{
    char text[96];
    std::snprintf(text, sizeof text, "x = %a, E = %a", x, e);
    return text;
}

// The first tolerance at which the tolerance sum for x takes about `terms`
// terms, from a binary64 model of the powers (good enough to size a case).
double tolerance_for_terms(double x, int terms)
{
    double a = x;
    for (int k = 1; k < terms; ++k) a *= -x;
    return std::fabs(a) / terms;
}

// Each test runs once for each form (its instance's name), against the
// reference loops' outcomes, which the forms share (ReferenceOutcomes).
// The form the dispatch picks is run through the program's own entry points
// (series.h), which are tested with it.
class SeriesDifferentialTest : public test::WithNumericEnvironment, public ::testing::WithParamInterface<const LoopForm*> {
protected:
    void SetUp() override
    {
        if (const char* why = form().why_not_here()) GTEST_SKIP() << form().name << ": " << why;
        test::WithNumericEnvironment::SetUp();
        dispatched_ = &form() == &dispatched_form();
        // The test's name without the form's: the same for every form.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = info->name();
        const std::string suite = info->test_suite_name();
        reference_ = std::make_unique<test::ReferenceOutcomes>(suite.substr(suite.find('/') + 1) + "." +
                                                               name.substr(0, name.find('/')));
    }

    void TearDown() override { reference_.reset(); }

    const LoopForm& form() const { return *GetParam(); }
    const char* name() const { return form().name; }
    test::ReferenceOutcomes& reference() { return *reference_; }
    // This form is the one the dispatch picks.
    bool dispatched() const { return dispatched_; }

    NTermWalk walk(double x, std::int32_t n, double e, double reduced_e) const
    {
        return dispatched_ ? lnseries::n_term_walk(x, n, e, reduced_e) : test::walk_of(form(), x, n, e, reduced_e);
    }
    double form_n_term_sum(double x, std::int32_t n) const { return walk(x, n, kNoTolerance, kNoTolerance).s1; }
    ToleranceState continuation(double x, double e, ToleranceState from) const
    {
        return dispatched_ ? lnseries::continue_tolerance_sum(x, e, from) : test::tolerance_of(form(), x, e, from);
    }

    void expect_same_n_term_sum(double x, std::int32_t n)
    {
        const double expected = reference().n_term_sum(x, n);
        const double fast = form_n_term_sum(x, n);
        EXPECT_EQ(bits(fast), bits(expected))
            << name() << ", x = " << std::hexfloat << x << ", N = " << n << ": " << fast << " vs " << expected;
    }

    // Returns the reference's outcome.
    Outcome expect_same_continuation(double x, double e, ToleranceState from)
    {
        const Outcome expected = reference().continue_tolerance_sum(x, e, from);
        const Outcome fast = outcome([&] { return continuation(x, e, from); });
        EXPECT_TRUE(fast == expected) << name() << ", " << label(x, e) << ", from k = " << from.k << ": "
                                      << describe(fast) << " vs " << describe(expected);
        return expected;
    }

    // The number of terms a reference loop from term k went through.
    static double terms_from(std::int32_t k, const Outcome& expected)
    {
        return expected.faulted ? static_cast<double>(kLastIndex) - k + 1 : static_cast<double>(expected.state.k) - k;
    }

    // Both tolerance sums of a run: E, then the reduced E / 10 from where the
    // reference's first sum ended. Returns the number of terms the reference
    // loops went through.
    double expect_same_tolerance_sums(double x, double e)
    {
        const Outcome expected = expect_same_continuation(x, e, ToleranceState{0.0, x, 1});
        if (dispatched()) {
            const Outcome fast = outcome([&] { return tolerance_sum(x, e); });
            EXPECT_TRUE(fast == expected) << label(x, e) << ": " << describe(fast) << " vs " << describe(expected);
        }
        if (expected.faulted) return terms_from(1, expected);
        const Outcome continued = expect_same_continuation(x, reduced_tolerance(e), expected.state);
        return terms_from(1, expected) + terms_from(expected.state.k, continued);
    }

    // The three sums of a run from one walk against the reference loops one
    // after the other: the form's walk, the ends it found within it (where the
    // reference ends at or before the walk's last term) and the state after
    // it (a tolerance loop from there ends as the reference does); and for
    // the dispatched form the sums through SeriesSums, in the run's order.
    // reference_n stands for n in the reference's N-term sum where the walk
    // ends early and n is too large for the reference (the same s1). Returns
    // the number of terms the reference loops went through.
    double expect_same_sums(double x, std::int32_t n, double e, std::int32_t reference_n = 0)
    {
        const std::string where = label(x, e) + ", N = " + std::to_string(n);
        const double s1 = reference().n_term_sum(x, reference_n > 0 ? reference_n : n);
        const double reduced_e = reduced_tolerance(e);
        const Outcome s2 = reference().tolerance_sum(x, e);
        Outcome s3;
        s3.faulted = true; // s2's fault stops the run before s3
        if (!s2.faulted) s3 = reference().continue_tolerance_sum(x, reduced_e, s2.state);

        if (dispatched()) {
            SeriesSums sums(x, n, e);
            EXPECT_EQ(bits(sums.n_term_sum()), bits(s1)) << where;
            const Outcome run_s2 = outcome([&] { return sums.tolerance_sum(); });
            EXPECT_TRUE(run_s2 == s2) << where << ": s2 " << describe(run_s2) << " vs " << describe(s2);
            if (!s2.faulted) {
                const Outcome run_s3 = outcome([&] { return sums.continued_sum(); });
                EXPECT_TRUE(run_s3 == s3) << where << ": s3 " << describe(run_s3) << " vs " << describe(s3);
            }
        }

        const NTermWalk fast = walk(x, n, e, reduced_e);
        EXPECT_EQ(bits(fast.s1), bits(s1)) << name() << ", " << where;
        const std::int32_t last = fast.at_last_index ? kLastIndex : fast.resume.k - 1;
        const Outcome* const ends[2] = {&s2, &s3};
        int within = 0;
        while (within < 2 && !ends[within]->faulted && ends[within]->state.k <= last) ++within;
        EXPECT_EQ(fast.ends_found, within) << name() << ", " << where << ", walk to " << last;
        for (int j = 0; j < std::min(within, fast.ends_found); ++j) {
            Outcome found;
            found.state = fast.ends[j];
            EXPECT_TRUE(found == *ends[j])
                << name() << ", " << where << ", end " << j << ": " << describe(found) << " vs " << describe(*ends[j]);
        }
        if (within < 2 && fast.ends_found == within) {
            if (fast.at_last_index) {
                EXPECT_TRUE(ends[within]->faulted) << name() << ", " << where;
            } else {
                const double open_e = within == 0 ? e : reduced_e;
                const Outcome rest = outcome([&] { return continuation(x, open_e, fast.resume); });
                EXPECT_TRUE(rest == *ends[within]) << name() << ", " << where << ", from the walk's end: "
                                                   << describe(rest) << " vs " << describe(*ends[within]);
            }
        }
        const double s2_terms = s2.faulted ? kLastIndex : s2.state.k - 1;
        const double s3_terms = s2.faulted ? 0 : s3.faulted ? kLastIndex - s2_terms : s3.state.k - s2.state.k;
        return (reference_n > 0 ? reference_n : n) + s2_terms + s3_terms;
    }

    std::mt19937_64 random_{20261222};

    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double random_sign(double v) { return (random_() & 1) ? -v : v; }
    double log_uniform(double low_exp10, double high_exp10) { return std::pow(10.0, uniform(low_exp10, high_exp10)); }

private:
    bool dispatched_ = false;
    std::unique_ptr<test::ReferenceOutcomes> reference_;
};

std::string form_name(const ::testing::TestParamInfo<const LoopForm*>& info) { return info.param->name; }

// Arguments from every region, each with a short N-term sum and tolerance
// sums sized to stay short even near +-1.
TEST_P(SeriesDifferentialTest, ArgumentsFromEveryRegion)
{
    std::vector<double> xs = {0.0, -0.0, 0.5, -0.5, 0.1, 0.98, -0.98, 0.9, 0x1p-1074, -0x1p-1074,
                              0x1p-1022, std::nextafter(1.0, 0.0), std::nextafter(-1.0, 0.0)};
    for (int i = 0; i < 150; ++i) xs.push_back(random_sign(log_uniform(-300, -4)));       // tiny
    for (int i = 0; i < 100; ++i)                                                           // subnormal
        xs.push_back(random_sign(std::bit_cast<double>(random_() & 0x000FFFFFFFFFFFFF)));
    for (int i = 0; i < 250; ++i) {                                                         // near +-1
        const double gap = std::ldexp(uniform(1.0, 2.0), -between(2, 53));
        xs.push_back(random_sign(std::nextafter(1.0 - gap, 0.0) == 1.0 ? 0.5 : 1.0 - gap));
    }
    for (int i = 0; i < 300; ++i) {                                                         // binary64 patterns
        const std::uint64_t exponent = std::uniform_int_distribution<std::uint64_t>(0, 1022)(random_);
        xs.push_back(std::bit_cast<double>((random_() & 0x800FFFFFFFFFFFFF) | exponent << 52));
    }
    for (int i = 0; i < 200; ++i) xs.push_back(uniform(-1.0, 1.0));                         // anywhere
    ASSERT_GE(xs.size(), 1000U);

    for (const double x : xs) {
        const std::int32_t n = static_cast<std::int32_t>(log_uniform(0, 3.5));
        expect_same_n_term_sum(x, n);
        // Near +-1 the tolerance decides the length; elsewhere any E will do.
        const double shortest = std::fabs(x) > 0.999 ? tolerance_for_terms(x, 3000) : 0.0;
        const double e = std::max(log_uniform(-320, 0), shortest);
        if (e > 0 && e < 1) expect_same_tolerance_sums(x, e);
    }
}

// The magnitude of term j for x in both binary64 forms: the binary64
// quotient of the stored power, and the extended quotient stored.
struct TermForms {
    double once;
    double stored;
};
TermForms term_forms(double x, int j)
{
    double a = x;
    for (int k = 1; k < j; ++k) a = step::next_power(a, x);
    return {std::fabs(a / j), step::term(a, j).abs().store()};
}

// E equal to a term, in both binary64 forms of it (the quotient rounded once,
// and the extended quotient stored), and E / 10 equal to one.
TEST_P(SeriesDifferentialTest, ToleranceEqualToATerm)
{
    for (int i = 0; i < 400; ++i) {
        const double x = i % 4 == 0 ? random_sign(uniform(0.9, 1.0)) : uniform(-1.0, 1.0);
        const auto [once, stored] = term_forms(x, between(1, 300));
        for (const double e : {once, stored, once * 10, std::nextafter(once, 0.0), std::nextafter(once, 1.0)})
            if (e > 0 && e < 1) expect_same_tolerance_sums(x, e);
    }
}

// The walk of the three sums, N on every side of the ends of the tolerance
// sums: before s2's end (the tolerance loops take on from the walk's end),
// at it, between the two ends, at s3's and beyond.
TEST_P(SeriesDifferentialTest, WalkInEachOrderOfTheEnds)
{
    std::vector<double> xs = {0.0, -0.0, 0x1p-1074, 0.5, -0.5, 0.98, -0.98, 0.9, 0.1, 0x1p-30, std::nextafter(1.0, 0.0)};
    for (int i = 0; i < 40; ++i) xs.push_back(uniform(-1.0, 1.0));
    for (const double x : xs) {
        const double shortest = std::fabs(x) > 0.999 ? tolerance_for_terms(x, 2000) : 0.0;
        const double e = std::max(log_uniform(-30, -1), shortest);
        const ToleranceState s2 = reference().tolerance_sum(x, e).state;
        const ToleranceState s3 = reference().continue_tolerance_sum(x, reduced_tolerance(e), s2).state;
        const std::int32_t k2 = s2.k, k3 = s3.k;
        for (const std::int32_t n : {1, 2, 5, k2 - 2, k2 - 1, k2, k2 + 1, (k2 + k3) / 2, k3 - 2, k3 - 1, k3, k3 + 1,
                                     k3 + 4, 2 * k3 + 7})
            if (n > 0) expect_same_sums(x, n, e);
    }
}

// Ends at a term equal to E or to E / 10 (in both binary64 forms of the
// term), with the walk ending just before, at or after that term.
TEST_P(SeriesDifferentialTest, WalkEndsAtATermEqualToTheTolerance)
{
    for (int i = 0; i < 150; ++i) {
        const double x = i % 3 == 0 ? random_sign(uniform(0.9, 1.0)) : uniform(-1.0, 1.0);
        const int j = between(2, 300);
        const auto [once, stored] = term_forms(x, j);
        std::vector<double> tolerances = {once, stored};
        // The E whose reduced tolerance is the term: 10 times it and its
        // neighbours.
        double ten_times = std::nextafter(once * 10, 0.0);
        for (int next = 0; next < 3; ++next, ten_times = std::nextafter(ten_times, 1.0))
            if (reduced_tolerance(ten_times) == once || reduced_tolerance(ten_times) == stored)
                tolerances.push_back(ten_times);
        for (const double e : tolerances)
            for (const std::int32_t n : {j - 1, j, j + 1, 3 * j})
                if (e > 0 && e < 1) expect_same_sums(x, n, e);
    }
}

// E at a term that is t units in the last place of the sum before it, t
// between 2^-11 and 2^-10 above a half-integer, and E just below and above
// it. Rounded to 1024ths, t is the first value above a tie, where the walk's
// fixed-point test of a block, which takes the terms of the sum's sign from
// a whole number of units on, must not start: the term need not be above E.
// For x < 0 every term has the sum's sign, so such a term also comes last in
// a block, after three larger ones that the test takes.
TEST_P(SeriesDifferentialTest, WalkEndsAtATermJustAboveAHalfUnitOfTheSum)
{
    for (const double x : {-0.999, -0.9999}) {
        int found = 0;
        double a = -1.0, s1 = 0.0;
        for (std::int32_t i = 1; i < 100'000 && found < 12; ++i) {
            a = step::next_power(a, x);
            const double d = std::fabs(a / i);
            const double unit = std::nextafter(std::fabs(s1), std::numeric_limits<double>::infinity()) - std::fabs(s1);
            const double t = d / unit; // exact
            const double above = t - std::floor(t) - 0.5;
            if (t > 1 && t < 0x1p39 && above > 0x1p-11 && above < 0x1p-10) {
                ++found;
                for (const double e : {std::nextafter(d, 0.0), d, std::nextafter(d, 1.0)})
                    expect_same_sums(x, 2 * i, e);
            }
            s1 = step::add_term(step::term(a, i), s1);
        }
        EXPECT_EQ(found, 12) << x;
    }
}

// The N-term sum's early end before s2's end, between the ends and after
// s3's (N far beyond, the reference's s1 from fewer terms, enough for the
// last change); and after it a continuation whose power settles at a
// subnormal (|x| > 1/2, E / 10 stored as 0), which would pass the last index.
TEST_P(SeriesDifferentialTest, WalkEndsEarly)
{
    for (const double x : {0.5, -0.5, 0.3, -0.7})
        for (const double e : {1e-3, 1e-12, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-100, 1e-300})
            expect_same_sums(x, kLastIndex, e, 3000);

    for (const double x : {0.9, -0.9}) {
        if (!dispatched()) break; // the program's run, with the form it runs
        SeriesSums sums(x, kLastIndex, 5e-324);
        EXPECT_EQ(bits(sums.n_term_sum()), bits(reference().n_term_sum(x, 3000)));
        const ToleranceState s2 = sums.tolerance_sum();
        const ToleranceState expected = reference().tolerance_sum(x, 5e-324).state;
        EXPECT_TRUE((Outcome{false, Fault::overflow, s2} == Outcome{false, Fault::overflow, expected}));
        const Outcome s3 = outcome([&] { return sums.continued_sum(); });
        EXPECT_TRUE(s3.faulted && s3.fault == Fault::integer_overflow) << describe(s3);
    }
}

// Walks whose powers run down through the lowest normal binades into the
// subnormal range, ending in the N-term sum or in the tolerance loops. (E is
// 2^-1070, so that E / 10 is not zero: a power that settles at a subnormal
// would make the reference run to the last index.)
TEST_P(SeriesDifferentialTest, WalkThroughTheSubnormalPowers)
{
    for (const double x : {0.999, -0.999, 0.9995, 0.99, -0.95, 0.6})
        for (const std::int32_t n : {100'000, 2'000'000})
            expect_same_sums(x, n, 0x1p-1070);
}

// Sums over many terms, and the N-term sum's early end (x = 0.5 gives its
// last change long before N; the reference reaches the same s1 with fewer).
// Builds that run many times slower (LNSERIES_SLOW_TESTS) take sums of a
// third as many terms, still past two of the fast loops' index checks
// (every 2^20 terms).
#if defined(LNSERIES_SLOW_TESTS)
constexpr std::int32_t kLongRunTerms = 3'000'000;
constexpr double kLongRunTolerance = 3e-7;
#else
constexpr std::int32_t kLongRunTerms = 10'000'000;
constexpr double kLongRunTolerance = 1e-7;
#endif

TEST_P(SeriesDifferentialTest, LongRuns)
{
    expect_same_n_term_sum(0.9999999999, kLongRunTerms);
    expect_same_n_term_sum(-0.9999999999999999, kLongRunTerms);
    expect_same_tolerance_sums(0.9999999999999999, kLongRunTolerance);
    expect_same_continuation(-0.9999999999, kLongRunTolerance,
                             reference().tolerance_sum(-0.9999999999, 10 * kLongRunTolerance).state);
    EXPECT_EQ(bits(form_n_term_sum(0.5, kLastIndex)), bits(reference().n_term_sum(0.5, 2000)));
    EXPECT_EQ(bits(form_n_term_sum(-0.5, kLastIndex)), bits(reference().n_term_sum(-0.5, 2000)));
}

// Loops that reach the last term index, started close to it so that the
// reference gets there too: a power stuck at a subnormal or at a normal
// value (x just below 1 rounds 1/2 + 2^-52 back to itself), a power that
// decays too slowly to let a term reach E, and loops that end just before.
TEST_P(SeriesDifferentialTest, LoopsNearTheLastTermIndex)
{
    const double below_one = std::nextafter(1.0, 0.0);
    const ToleranceState stuck_subnormal{0.4, 5 * 0x1p-1074, kLastIndex - 5000};
    EXPECT_TRUE(expect_same_continuation(0.9, 0.0, stuck_subnormal).faulted);
    EXPECT_TRUE(expect_same_continuation(-0.9, 0.0, stuck_subnormal).faulted);
    EXPECT_FALSE(expect_same_continuation(0.4, 0.0, stuck_subnormal).faulted); // reaches zero
    EXPECT_FALSE(expect_same_continuation(0.9, 0x1p-1074, stuck_subnormal).faulted);

    const ToleranceState stuck_normal{0.69, 0.5 + 0x1p-52, kLastIndex - 300'000};
    EXPECT_TRUE(expect_same_continuation(below_one, 1e-12, stuck_normal).faulted);
    const Outcome before_index = expect_same_continuation(below_one, 0.5 / 2147400000.0, stuck_normal);
    EXPECT_FALSE(before_index.faulted);
    EXPECT_GT(before_index.state.k, kLastIndex - 300'000);

    // Stuck, but E stops the loop some way past a multiple of 2^20 terms.
    const ToleranceState stuck_early{0.69, 0.5 + 0x1p-52, 2046 * (1 << 20) - 1000};
    const Outcome stopped = expect_same_continuation(below_one, 0.5 / 2146000000.0, stuck_early);
    EXPECT_FALSE(stopped.faulted);
    EXPECT_GT(stopped.state.k, 2046 * (1 << 20));

    const ToleranceState slow{0.69, 1 - 0x1p-22, kLastIndex - 200'000};
    EXPECT_TRUE(expect_same_continuation(below_one, 1e-10, slow).faulted);
    EXPECT_TRUE(
        expect_same_continuation(-below_one, 1e-10, ToleranceState{-20.0, -(1 - 0x1p-22), kLastIndex - 200'000})
            .faulted);
    // E about the last terms: the loop ends at one of them, just passes, or
    // would take a few terms past the last index (too close for the check at
    // the start to see), which a check within the loop must stop.
    const double last_term = (1 - 0x1p-22 - 200'000 * 0x1p-53) / kLastIndex;
    for (const double e : {std::nextafter(last_term, 0.0), last_term, std::nextafter(last_term, 1.0),
                           last_term * (1 + 0x1p-40), last_term * (1 + 0x1p-30), last_term * (1 - 0x1p-28)})
        expect_same_continuation(below_one, e, slow);
}

// A tolerance stored as 0 (E / 10 for E below 2^-1073), where every term of
// a nonzero power is above it though its binary64 quotient is 0: powers
// from the lowest normal binades down to where they settle at a subnormal
// (the loop then passes the last index) or reach zero (|x| <= 1/2, which
// ends it), started near the last index so that the reference gets there,
// from each place in a block; and walks whose s3 watches that tolerance.
TEST_P(SeriesDifferentialTest, ZeroToleranceOverTheSubnormalPowers)
{
    for (const double x : {0.99999964, -0.999, 0.75, 0.5, -0.5, 0.3})
        for (const double a : {0x1p-1000, 0x1p-1060, 3 * 0x1p-1074})
            for (std::int32_t place = 0; place < 8; ++place) {
                const double signed_a = x < 0 ? -a : a;
                const Outcome end =
                    expect_same_continuation(x, 0.0, ToleranceState{0.4, signed_a, kLastIndex - 20'000 + place});
                EXPECT_EQ(end.faulted, std::fabs(x) > 0.5) << label(x, 0.0);
            }
    for (const double x : {0.5, -0.5, 0.3, -0.45})
        expect_same_sums(x, kLastIndex, 5e-324, 3000);
}

// Powers that run down through the lowest normal binades into the
// subnormal range (E = 2^-1074 lets the loop go on until the terms do).
TEST_P(SeriesDifferentialTest, PowersThroughTheLowestBinades)
{
    for (const double x : {0.999, -0.999, 0.9995, 0.99, -0.95, 0.6})
        EXPECT_FALSE(expect_same_continuation(x, 0x1p-1074, ToleranceState{0.0, x, 1}).faulted);
}

// Powers from 2^-1010 on whose product, at one step, lies so close to a
// midpoint between two binary64 values that the 64-bit rounding lands on
// it and the tie goes to the even neighbour, not to the nearest one: in the
// lowest normal binades, and for 0x1.feb587fbe1961p-1 in the subnormal
// range (x found by a search with exact rational arithmetic). E ends the
// loop at that power (a power one unit off would merge back into the
// program's a few steps later), from starts that put it in each lane of a
// block of four.
TEST_P(SeriesDifferentialTest, PowersAtAMidpointInTheLowestBinades)
{
    for (const double x : {0x1.fa6005905c7f6p-1, 0x1.feb587fbe1961p-1, 0x1.ed904eb065bddp-1, 0x1.ff4d55f7ea0bfp-1,
                           0x1.e29161d1e8e99p-1, 0x1.f8663cb0855d8p-1}) {
        std::vector<double> powers = {0x1p-1010};
        while (powers.size() < 5000 && step::next_power(powers.back(), x) == powers.back() * -x)
            powers.push_back(step::next_power(powers.back(), x));
        ASSERT_LT(powers.size(), 5000U) << x;
        const double tricky = step::next_power(powers.back(), x);
        for (std::size_t start = 0; start < 4; ++start) {
            const std::int32_t k = 1000 + static_cast<std::int32_t>(start);
            const std::int32_t at = 1000 + static_cast<std::int32_t>(powers.size());
            const double e = std::nextafter(step::term(tricky, at).abs().store(), 1.0);
            const Outcome end = expect_same_continuation(x, e, ToleranceState{0.5, powers[start], k});
            EXPECT_EQ(end.state.k, at);
            EXPECT_EQ(bits(end.state.a), bits(tricky));
        }
    }
}

// Sums that reach or cross the edge of their binade, or a tie between two
// binary64 values: states made up so that one term lands there, after which
// x = 1e-20 makes every later term negligible. Terms are given in units in
// the last place of the sum.
TEST_P(SeriesDifferentialTest, SumsAtTheEdgesOfABinade)
{
    struct Edge {
        double sum;
        std::vector<double> units;
    };
    const double u = 0x1p-53; // ulp in [1/2, 1)
    const Edge edges[] = {
        {0.5 + u, {-0.7, -1.0, -1.25, -1.3, -1.5, -1.7, -2.0, -2.5}},          // down out of [1/2, 1)
        {1 - u, {0.5, 0.7, 1.0, 1.3, 1.5, 1.6, 2.5, 3.0}},                     // up to 1 and past it
        {-(0.5 + u), {0.7, 1.25, 1.3, 1.5, 2.5}},                               // negative sums
        {0.75, {0.5, -0.5, 1.5, -1.5, 0.5 + 0x1p-12, 0.5 - 0x1p-12, 0x1p38, 0x1p40}}, // ties, large terms
        {0x1p-60, {-0x1p52, -0x1.8p53, -0x1p53, 0x1p53}},                       // to zero and across
    };
    const std::int32_t k = 1000;
    for (const Edge& edge : edges) {
        const double unit = std::nextafter(std::fabs(edge.sum), 2.0) - std::fabs(edge.sum);
        for (const double t : edge.units) {
            SCOPED_TRACE(t);
            expect_same_continuation(1e-20, 1e-300, ToleranceState{edge.sum, t * unit * k, k});
            EXPECT_TRUE(unit == u || std::fabs(edge.sum) < 0.5);
        }
    }
    // Large terms, a few ulps apart: their quotients fall on every side of
    // the ties of the units of the sum.
    for (const double t : {0x1p39, 0x1p45, 0x1p50, -0x1p50, 0x1.8p50}) {
        double a = t * u * 999;
        for (int j = 0; j < 3000; ++j, a = std::nextafter(a, 1.0))
            expect_same_continuation(1e-20, 1e-300, ToleranceState{0.5 + 0x1p-3, a, 999});
    }
}

// Long runs of small terms of one sign carrying the sum up through the top
// of its binade or down through the bottom: the blocks the fast loops take
// at once must stop short of the edge, for terms of a unit or a few as for
// larger ones.
TEST_P(SeriesDifferentialTest, SmallTermsCarryingTheSumAcrossAnEdgeOfItsBinade)
{
    const double x = -(1 - 0x1p-30); // the powers keep their sign and shrink slowly
    const std::int32_t k = 1 << 20;
    const double u = 0x1p-42; // ulp in [1024, 2048)
    for (const double t : {1.0, 3.0, 4.5, 100.0, 5000.0}) {
        for (const double sign : {1.0, -1.0}) {
            SCOPED_TRACE(sign * t);
            const double up = sign * (2048 - 300 * t * u);
            const double down = sign * (1024 + 300 * t * u);
            // Until the terms have shrunk by a tenth, after about 10^5 of
            // them, far past the edge (or, with terms of a unit or less of
            // the binade above, at it).
            const double e = 0.9 * t * u;
            const Outcome through_top = expect_same_continuation(x, e, ToleranceState{up, sign * t * u * k, k});
            const Outcome through_bottom = expect_same_continuation(x, e, ToleranceState{down, -sign * t * u * k, k});
            EXPECT_GE(std::fabs(through_top.state.sum), 2048);
            EXPECT_LT(std::fabs(through_bottom.state.sum), 1024);
        }
    }
}

// Terms of every size the running sum reads off the binary64 quotient, at
// and about the half-integers of the sum's units where the shortcuts give
// way to the next form: the fixed-point form (up to 2^40 units, 2^-11 kept
// from a tie), the large-term test (up to 2^51 units, 2^-11 kept from a
// tie) and the extended step. Each size is taken on both sides of the
// limits, with both signs of sum and term and with k small and large; the
// small sums make m * k (m units, term k) too wide for binary64.
TEST_P(SeriesDifferentialTest, TermsAboutTheTiesOfTheSumsUnits)
{
    const double sizes[] = {3,      0x1p20,     0x1p38, 0x1.fffp39, 0x1p40, 0x1.001p40,
                            0x1p41, 0x1.001p41, 0x1p43, 0x1.001p43, 0x1p44, 0x1p47, 0x1.fffp50};
    const double offsets[] = {0, 0x1p-13, 0x1p-12, 0x1p-11, 0x1.8p-11, 0x1p-10, 0x1p-9, 0x1p-8, 0x1.2p-8, 0x1p-7, 0.25};
    for (const double sum : {0.625, -0.625, 0x1.8p-30, -0x1.8p-30}) {
        const double u = std::nextafter(std::fabs(sum), 1.0) - std::fabs(sum);
        for (const double size : sizes) {
            for (const double offset : offsets) {
                for (const double side : {1.0, -1.0}) {
                    const double t = size + 0.5 + side * offset;
                    for (const std::int32_t k : {3, 999, 1'000'003}) {
                        if (t * u * k > 1) continue; // |a| <= 1
                        for (const double sign : {1.0, -1.0}) {
                            // Above 2^40 units the binary64 power is too coarse
                            // to place t precisely: more neighbours are taken.
                            const int steps = size > 0x1p40 ? 64 : 3;
                            double a = std::nextafter(sign * t * u * k, 0.0);
                            for (int j = 0; j < steps; ++j, a = std::nextafter(a, 2 * a))
                                expect_same_continuation(1e-20, 1e-300, ToleranceState{sum, a, k});
                        }
                    }
                }
            }
        }
    }
}

// s1 settling exactly on 1/2: a positive term then leaves it unchanged, but
// the next, negative, term still moves it to the finer grid below 1/2. The
// N-term sum may only end early once a term of each sign has left it alone.
TEST_P(SeriesDifferentialTest, SumSettlingOnAPowerOfTwo)
{
    for (const double x : {0x1.4c2531c3c0d39p-1, 0x1.4c2531c3c0d3ap-1, 0x1.4c2531c3c0d3dp-1}) {
        for (const std::int32_t n : {76, 77, 78, 79, 80, 200}) expect_same_n_term_sum(x, n);
        EXPECT_EQ(bits(form_n_term_sum(x, kLastIndex)), bits(reference().n_term_sum(x, 300)));
        EXPECT_EQ(reference().n_term_sum(x, 300), std::nextafter(0.5, 0.0));
    }
}

// Tolerances about 2^39 and 2^40 units in the last place of the sum, where
// the lanes' ranges stop taking any term of the fixed-point form (below
// 2^40 units, above E): E at those multiples of the unit of the sum after a
// few terms, and a few units of E's last place on each side.
TEST_P(SeriesDifferentialTest, TolerancesAboutTheLimitOfTheLanesRanges)
{
    for (const double x : {-0.5, 0.5, -0.7, 0.3, -0.9, 0.9, -0.99, 0.999}) {
        double sum = 0.0, a = -1.0;
        for (std::int32_t k = 1; k <= 12; ++k) {
            a = step::next_power(a, x);
            sum = step::add_term(step::term(a, k), sum);
            const double unit = std::nextafter(std::fabs(sum), HUGE_VAL) - std::fabs(sum);
            for (const double limit : {0x1p39, 0x1p40}) {
                double e = limit * unit;
                for (int j = 0; j < 4; ++j) e = std::nextafter(e, 0.0);
                for (int j = 0; j < 8; ++j, e = std::nextafter(e, 1.0))
                    if (e > 0 && e < 1) expect_same_sums(x, 100, e);
            }
        }
    }
}

// States made up at a few hundred units of an edge of the sum's binade,
// with terms of a few units that decay slowly (x near -1: one sign; near 1:
// alternating) and E a little below them, so that the loops take tens of
// thousands of them in blocks, towards the edge and across it, or away from
// it: the room for the blocks of each bound on the way, from each parity of
// the first index.
TEST_P(SeriesDifferentialTest, SlowlyDecayingTermsOfAFewUnitsNearAnEdgeOfTheBinade)
{
    const double u = 0x1p-42; // ulp in [1024, 2048)
    for (const double x : {-0.9999999990686774, 0.9999999990686774}) {
        for (const double units : {1.1, 2.75, 3.5, 6.6}) {
            for (const double from_edge : {7.0, 300.0, 825.0}) {
                for (const std::int32_t k : {1 << 20, (1 << 20) + 1}) {
                    for (const double sign : {1.0, -1.0}) {
                        SCOPED_TRACE(testing::Message() << x << ", " << sign * units << " units, " << from_edge
                                                        << " from the edge, k = " << k);
                        const double term = sign * units * u;
                        const double e = 0.97 * units * u;
                        expect_same_continuation(x, e, ToleranceState{sign * (2048 - from_edge * u), term * k, k});
                        expect_same_continuation(x, e, ToleranceState{sign * (1024 + from_edge * u), -term * k, k});
                    }
                }
            }
        }
    }
    // A bound one unit short would let the blocks run past the top here.
    expect_same_continuation(-0.9999999990686774, 5.627498467219994e-13,
                             ToleranceState{2047.9999999998124, 6.556510925292969e-07, 1048576});
}

// The long comparison, on up to four threads, for each form.
using SeriesDifferentialLongTest = SeriesDifferentialTest;
TEST_P(SeriesDifferentialLongTest, BillionsOfTerms)
{
    if (std::getenv("LNSERIES_LONG_DIFFERENTIAL") == nullptr) GTEST_SKIP() << "set LNSERIES_LONG_DIFFERENTIAL=1";
    const double below_one = std::nextafter(1.0, 0.0);
    // Each job returns the number of terms its reference loops went through.
    const auto n_terms = [this](double x) {
        return [this, x] {
            expect_same_n_term_sum(x, kLastIndex);
            return static_cast<double>(kLastIndex);
        };
    };
    const auto tolerances = [this](double x, double e) {
        return [this, x, e] { return expect_same_tolerance_sums(x, e); };
    };
    const auto sums = [this](double x, double e) { return [this, x, e] { return expect_same_sums(x, kLastIndex, e); }; };
    const std::vector<std::function<double()>> jobs = {
        // The walk to the last index: s2 ends within it, and E / 10 lets the
        // continuation pass the last index; or s3 ends within it too.
        sums(below_one, 5e-10), sums(below_one, 5e-9),
        sums(0.9999999999, 1e-9), // the continuation passes the last index
        n_terms(-0.9999999999), tolerances(-below_one, 5e-10),
    };
    std::vector<double> terms(jobs.size());
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next_job{0};
    const auto work = [&] {
        load_numeric_environment();
        for (std::size_t j; (j = next_job++) < jobs.size();) terms[j] = jobs[j]();
    };
    // This thread takes jobs too. A build without threads (WebAssembly
    // without shared memory) cannot start one: there it takes them all.
    std::vector<std::thread> threads;
    try {
        while (threads.size() < 3) threads.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& thread : threads) thread.join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    double total = 0;
    for (const double t : terms) total += t;
    std::printf("compared %.0f terms in %.0f s\n", total, took.count());
    EXPECT_GE(total, 1e10);
}

INSTANTIATE_TEST_SUITE_P(EachForm, SeriesDifferentialTest, ::testing::ValuesIn(test::fast_forms()), form_name);
INSTANTIATE_TEST_SUITE_P(EachForm, SeriesDifferentialLongTest, ::testing::ValuesIn(test::fast_forms()), form_name);

} // namespace
} // namespace lnseries
