// The walk and the tolerance loop taken in steps, in every form the build
// has, against the same loops at once: bit for bit the same sums, powers and
// counts, the same ends found, the same early end, and the same faults.
#include "extended/extended_bits.h"
#include "extended/numeric_environment_fixture.h"
#include "extended/numeric_fault.h"
#include "extended/processor.h"
#include "series/dispatch.h"
#include "series/fast/fast_loops.h"
#include "series/extended_steps.h"
#include "series/reference_loops.h"
#include "series/reference_outcomes.h"
#include "series/series.h"
#include "series/term_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace lnseries {
namespace {

using test::bits;

// A form: the walk at once, resumed, and the tolerance loop stopped at an
// index (kLastTermIndex: the loop at once).
struct Form {
    const char* name;
    NTermWalk (*resume)(double, const NTermWalk&, std::int32_t, double, double);
    ToleranceState (*continue_to)(double, double, ToleranceState, std::int32_t);
    bool slow; // the extended reference loops: short walks only
};

NTermWalk reference_resume(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e)
{
    return reference::resume_n_term_walk(x, walk, last, e, reduced_e);
}

std::vector<Form> forms()
{
    std::vector<Form> all = {
        {"dispatched", resume_n_term_walk, continue_tolerance_sum_to, false},
        {loop_form_name(LoopForm::split), fast::split::resume_n_term_walk, fast::split::continue_tolerance_sum_to,
         false},
        {loop_form_name(LoopForm::reference), reference_resume, reference::continue_tolerance_sum_to, true},
    };
    // The fused form is exact everywhere; slow where std::fma is a call. On
    // x86 it is built for AVX2 and fused multiply-add, and runs only where
    // the processor has them.
    if (!processor::kX86 || processor::has_avx2_fma()) {
        all.push_back({loop_form_name(LoopForm::fused), fast::fused::resume_n_term_walk,
                       fast::fused::continue_tolerance_sum_to, !processor::kFastFma});
    }
#if defined(LNSERIES_X86)
    if (processor::has_avx2_fma()) {
        all.push_back({loop_form_name(LoopForm::avx2_fma), fast::avx2_fma::resume_n_term_walk,
                       fast::avx2_fma::continue_tolerance_sum_to, false});
    }
#if defined(LNSERIES_X86_64)
    if (processor::has_avx512()) {
        all.push_back({loop_form_name(LoopForm::avx512), fast::avx512::resume_n_term_walk,
                       fast::avx512::continue_tolerance_sum_to, false});
    }
#endif
#endif
#if defined(LNSERIES_WASM)
    all.push_back({loop_form_name(LoopForm::simd128), fast::simd128::resume_n_term_walk,
                   fast::simd128::continue_tolerance_sum_to, false});
#else
    all.push_back({loop_form_name(LoopForm::two_lane), fast::simd128::resume_n_term_walk,
                   fast::simd128::continue_tolerance_sum_to, false});
#endif
    return all;
}

bool same_state(const ToleranceState& a, const ToleranceState& b)
{
    return bits(a.sum) == bits(b.sum) && bits(a.a) == bits(b.a) && a.k == b.k;
}

std::string describe(const ToleranceState& st)
{
    char text[128];
    std::snprintf(text, sizeof text, "{sum %a, a %a, k %d}", st.sum, st.a, st.k);
    return text;
}

std::string describe(const NTermWalk& w)
{
    // Appended piece by piece: GCC 12 at -O3 takes a literal + std::string
    // temporary for overlapping copies (-Wrestrict), a false alarm.
    std::string text = "s1 ";
    text.append(std::to_string(w.s1)).append(", ends ").append(std::to_string(w.ends_found));
    for (int j = 0; j < w.ends_found; ++j) text.append(" ").append(describe(w.ends[j]));
    text.append(", resume ").append(describe(w.resume));
    text.append(", last power ").append(std::to_string(w.last_power));
    if (w.at_last_index) text.append(", at the last index");
    if (w.settled) text.append(", settled");
    if (w.last_unchanged) text.append(", last unchanged");
    return text;
}

bool same_walk(const NTermWalk& a, const NTermWalk& b)
{
    if (bits(a.s1) != bits(b.s1) || a.ends_found != b.ends_found || a.at_last_index != b.at_last_index ||
        a.settled != b.settled || a.last_unchanged != b.last_unchanged || bits(a.last_power) != bits(b.last_power) ||
        !same_state(a.resume, b.resume))
        return false;
    for (int j = 0; j < a.ends_found; ++j)
        if (!same_state(a.ends[j], b.ends[j])) return false;
    return true;
}

// The form's walk taken on to `last`, where it goes on (as the dispatch
// checks before it calls a form).
NTermWalk resume(const Form& form, double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e)
{
    if (walk.settled || walk.at_last_index || walk.resume.k > last) return walk;
    return form.resume(x, walk, last, e, reduced_e);
}

// The stops of a walk or loop to `last`: around the blocks of four terms
// (1, 5, 9, ...), the powers of two, the stops given, and the last itself.
std::vector<std::int32_t> stops_to(std::int32_t first, std::int32_t last, std::vector<std::int64_t> around)
{
    for (std::int64_t p = 1; p <= last; p *= 2) around.push_back(p);
    for (std::int64_t k = first; k < first + 12; ++k) around.push_back(k);
    std::vector<std::int32_t> stops;
    for (const std::int64_t k : around)
        for (std::int64_t d = -1; d <= 1; ++d)
            if (k + d >= first && k + d < last) stops.push_back(static_cast<std::int32_t>(k + d));
    stops.push_back(last);
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    return stops;
}

// The walk to n in steps at the stops, each stop's s1 the N-term sum of that
// count, the end the walk at once.
void expect_walk_in_steps(const Form& form, double x, std::int32_t n, double e, std::vector<std::int64_t> around)
{
    const double reduced_e = e == kNoTolerance ? kNoTolerance : reduced_tolerance(e);
    char where[160];
    std::snprintf(where, sizeof where, "%s, x = %a, N = %d, E = %a", form.name, x, n, e);
    const NTermWalk at_once = form.resume(x, walk_start(x), n, e, reduced_e);
    if (at_once.settled) around.push_back(at_once.resume.k - 1);
    NTermWalk walk = walk_start(x);
    for (const std::int32_t stop : stops_to(1, n, around)) {
        walk = resume(form, x, walk, stop, e, reduced_e);
        const std::int32_t count = walk.settled ? walk.resume.k - 1 : stop;
        EXPECT_EQ(count == stop || walk.settled, true) << where;
        // The short sums against the reference loop itself.
        const double s1 = stop <= 100000 ? reference::n_term_sum(x, stop) : n_term_sum(x, stop);
        EXPECT_EQ(bits(walk.s1), bits(s1)) << where << ", stopped at " << stop;
    }
    EXPECT_TRUE(same_walk(walk, at_once)) << where << ":\n in steps " << describe(walk) << "\n at once  "
                                          << describe(at_once);
    // The ends the walk found are those of the reference tolerance loops.
    if (at_once.ends_found >= 1) {
        const ToleranceState s2 = reference::tolerance_sum(x, e);
        EXPECT_TRUE(same_state(at_once.ends[0], s2)) << where << ": s2 " << describe(s2);
        if (at_once.ends_found == 2) {
            const ToleranceState s3 = reference::continue_tolerance_sum(x, reduced_e, s2);
            EXPECT_TRUE(same_state(at_once.ends[1], s3)) << where << ": s3 " << describe(s3);
        }
    }
    // The dispatched walk at once is the same walk too.
    if (!form.slow && std::string(form.name) != "reference") {
        const NTermWalk dispatched = n_term_walk(x, n, e, reduced_e);
        EXPECT_EQ(bits(dispatched.s1), bits(at_once.s1)) << where;
        EXPECT_EQ(dispatched.ends_found, at_once.ends_found) << where;
    }
}

using test::Outcome;
using test::outcome;

// The loop from `from` in steps at the stops against the loop at once.
void expect_loop_in_steps(const Form& form, double x, double e, ToleranceState from, std::vector<std::int64_t> around,
                          std::int32_t last = kLastTermIndex)
{
    char where[160];
    std::snprintf(where, sizeof where, "%s, x = %a, E = %a, from k = %d", form.name, x, e, from.k);
    const Outcome at_once = outcome([&] { return form.continue_to(x, e, from, last); });
    if (!at_once.faulted) around.push_back(at_once.state.k);
    Outcome steps;
    steps.state = from;
    std::int32_t previous = from.k - 1;
    for (const std::int32_t stop : stops_to(from.k, last, around)) {
        if (stop <= previous) continue;
        steps = outcome([&] { return form.continue_to(x, e, steps.state, stop); });
        if (steps.faulted || steps.state.k <= stop) break; // ended
        ASSERT_EQ(steps.state.k, stop + 1) << where;
        if (from.k == 1 && stop <= 100000) {
            EXPECT_EQ(bits(steps.state.sum), bits(reference::n_term_sum(x, stop))) << where << ", stopped at " << stop;
        }
        previous = stop;
    }
    ASSERT_EQ(steps.faulted, at_once.faulted) << where;
    if (steps.faulted) {
        EXPECT_EQ(steps.fault, at_once.fault) << where;
    } else {
        EXPECT_TRUE(same_state(steps.state, at_once.state))
            << where << ": in steps " << describe(steps.state) << ", at once " << describe(at_once.state);
    }
}

class ResumableWalkTest : public test::WithNumericEnvironment {
protected:
    const std::vector<Form> forms_ = forms();
};

// x from each region of the power's and the sum's behaviour, and tolerances
// whose ends lie before, within and after the walk.
struct WalkCase {
    double x;
    std::int32_t n;
    double e;
};

const WalkCase kWalks[] = {
    {0.5, 5, 0.001},          {0.5, 300, 0.001},        {0.5, 3000, 1e-300}, // settles, powers to zero
    {-0.5, 2100, 1e-5},       {0.0, 40, 0.5},           {0x1p-1074, 20, 0x1p-1074},
    {1e-300, 30, 1e-310},     {0.9, 5000, 1e-3},        {-0.9, 4100, 1e-12},
    {0.99999, 70000, 1e-5},   {-0.99999, 33000, 1e-7},  {0.999999, 20000, kNoTolerance},
    {-0.3, 9, 0.01},          {0.75, 2049, 1e-9},       {0.9999999999, 66000, 0.5},
};

TEST_F(ResumableWalkTest, WalkInStepsIsTheWalkAtOnce)
{
    for (const Form& form : forms_)
        for (const WalkCase& c : kWalks) {
            const std::int32_t n = form.slow ? std::min(c.n, 5000) : c.n;
            expect_walk_in_steps(form, c.x, n, c.e, {100, 2048, 4096, 32768, 65536});
        }
}

// Long walks, past the index check every 2^20 terms of the fast loops and
// the many blocks of the AVX2 inner loop.
TEST_F(ResumableWalkTest, LongWalkInSteps)
{
    for (const Form& form : forms_) {
        if (form.slow) continue;
        expect_walk_in_steps(form, 0.9999999999, 3 << 20, 1e-7, {1 << 20, 2 << 20, 2050000});
        expect_walk_in_steps(form, -0.9999999, 1 << 21, 1e-8, {1 << 20, 1500000});
    }
}

TEST_F(ResumableWalkTest, ToleranceLoopInStepsIsTheLoopAtOnce)
{
    for (const Form& form : forms_)
        for (const WalkCase& c : kWalks) {
            if (c.e == kNoTolerance) continue;
            if (form.slow && c.x > 0.99) continue;
            expect_loop_in_steps(form, c.x, c.e, ToleranceState{0.0, c.x, 1}, {100, 2048, 4096});
            // s3's loop, from where s2's ended.
            const ToleranceState s2 = continue_tolerance_sum(c.x, c.e, ToleranceState{0.0, c.x, 1});
            expect_loop_in_steps(form, c.x, reduced_tolerance(c.e), s2, {s2.k + 100, s2.k + 2048});
        }
}

// Up to the last index: the walk stops there, and a loop that would pass it
// faults in steps as it does at once.
TEST_F(ResumableWalkTest, StepsToTheLastIndex)
{
    const double x = 0.9999999999;
    const std::int32_t first = kLastTermIndex - 3000;
    const double before_first = 0.8; // the power of term first - 1
    const ToleranceState from{0.6931471, step::next_power(before_first, x), first};
    for (const Form& form : forms_) {
        NTermWalk walk = walk_start(x);
        walk.resume = from;
        walk.last_power = before_first;
        const NTermWalk at_once = form.resume(x, walk, kLastTermIndex, 1e-12, 1e-13);
        ASSERT_TRUE(at_once.at_last_index) << form.name;
        for (const std::int32_t stop : stops_to(first, kLastTermIndex, {kLastTermIndex - 4, kLastTermIndex - 2048}))
            walk = resume(form, x, walk, stop, 1e-12, 1e-13);
        EXPECT_TRUE(same_walk(walk, at_once)) << form.name << ": in steps " << describe(walk) << ", at once "
                                              << describe(at_once);
        // Every term exceeds 1e-12: at once and in steps the loop faults.
        expect_loop_in_steps(form, x, 1e-12, from, {kLastTermIndex - 4, kLastTermIndex - 1024});
        // A tolerance it ends at before the last index.
        expect_loop_in_steps(form, x, 0.8 / kLastTermIndex * (1 + 1e-7), from,
                             {kLastTermIndex - 4, kLastTermIndex - 1024});
    }
}

} // namespace
} // namespace lnseries
