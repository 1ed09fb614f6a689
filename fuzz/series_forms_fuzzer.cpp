// Every fast form of the loops this processor runs against the reference
// loops, bit for bit, from states made of the input: x, the tolerance and a
// tolerance state (sum, power, index), each decoded from its bits: a
// tolerance loop from that state stopped a few thousand terms on, and the
// walk of the three sums of x from its start over as many terms. The forms include the two-lane one,
// which the dispatch never picks, so that its loops are fuzzed too.
#include "checks.h"

#include "extended/numeric_environment.h"
#include "extended/numeric_fault.h"
#include "extended/processor.h"
#include "series/dispatch.h"
#include "series/fast/fast_loops.h"
#include "series/outcome.h"
#include "series/reference_loops.h"
#include "series/series.h"
#include "series/term_index.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace lnseries::fuzz {
namespace {

constexpr std::int32_t kLastIndex = 2147483647;

struct Form {
    LoopForm form;
    NTermWalk (*resume)(double, const NTermWalk&, std::int32_t, double, double);
    ToleranceState (*continue_to)(double, double, ToleranceState, std::int32_t);
    bool here;
};

const Form kForms[] = {
    {LoopForm::split, fast::split::resume_n_term_walk, fast::split::continue_tolerance_sum_to, true},
    // On x86 the fused and AVX2 forms are built for AVX2 and fused multiply-add.
    {LoopForm::fused, fast::fused::resume_n_term_walk, fast::fused::continue_tolerance_sum_to,
     !processor::kX86 || processor::has_avx2_fma()},
#if defined(LNSERIES_X86)
    {LoopForm::avx2_fma, fast::avx2_fma::resume_n_term_walk, fast::avx2_fma::continue_tolerance_sum_to,
     processor::has_avx2_fma()},
#endif
#if defined(LNSERIES_X86_64)
    {LoopForm::avx512, fast::avx512::resume_n_term_walk, fast::avx512::continue_tolerance_sum_to,
     processor::has_avx512()},
#endif
    {LoopForm::two_lane, fast::simd128::resume_n_term_walk, fast::simd128::continue_tolerance_sum_to, true},
};

using test::describe;
using test::Outcome;
using test::outcome;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

Outcome ended(const ToleranceState& st) { return Outcome{false, Fault::overflow, st}; }

std::string describe(const NTermWalk& w)
{
    char s1[40];
    std::snprintf(s1, sizeof s1, "s1 %a", w.s1);
    std::string t = std::string(s1) + ", ends " + std::to_string(w.ends_found);
    for (int j = 0; j < w.ends_found; ++j) t += ", " + describe(ended(w.ends[j]));
    return t + ", resume " + describe(ended(w.resume)) + (w.at_last_index ? ", at the last index" : "") +
           (w.settled ? ", settled" : "");
}

bool same_walk_end(const NTermWalk& fast, const NTermWalk& reference)
{
    return fast.at_last_index == reference.at_last_index &&
           (fast.at_last_index || ended(fast.resume) == ended(reference.resume));
}

// A fast walk against the reference's walk to the same term: the same s1
// and the same ends within the fast walk, which may end early where its sum
// has settled (the reference's walk goes on to the last term); where it did
// not, the same state after it.
bool same_walk(const NTermWalk& fast, const NTermWalk& reference)
{
    if (bits(fast.s1) != bits(reference.s1) || (!fast.settled && !same_walk_end(fast, reference))) return false;
    const std::int32_t last = fast.at_last_index ? kLastIndex : fast.resume.k - 1;
    int within = 0;
    while (within < reference.ends_found && reference.ends[within].k <= last) ++within;
    if (fast.ends_found != within) return false;
    for (int j = 0; j < within; ++j)
        if (!(ended(fast.ends[j]) == ended(reference.ends[j]))) return false;
    return true;
}

// The bits of a double from the input, brought into [-limit, limit] (a
// value outside is taken modulo limit); a NaN or an infinity is zero.
double within(std::uint64_t raw, double limit)
{
    const double v = std::bit_cast<double>(raw);
    if (!std::isfinite(v)) return 0.0;
    return std::fabs(v) <= limit ? v : std::fmod(v, limit);
}

} // namespace
} // namespace lnseries::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lnseries;
    using namespace lnseries::fuzz;
    if (size < 36) return 0;
    load_numeric_environment();
    std::uint64_t raw[4];
    std::uint32_t index;
    std::memcpy(raw, data, sizeof raw);
    std::memcpy(&index, data + 32, sizeof index);
    // x and the tolerance inside (-1, 1) and (0, 1); a power no larger than
    // 1, a sum within the range the series reaches.
    const double x = within(raw[0], std::nextafter(1.0, 0.0));
    const double e = std::fabs(within(raw[1], std::nextafter(1.0, 0.0)));
    const double a = within(raw[2], 1.0);
    const double sum = within(raw[3], 64.0);
    // The index and how far the loops go: a few thousand terms at most.
    const std::uint32_t length = size > 36 ? data[36] * 16U : 1024U;
    const std::int32_t k = static_cast<std::int32_t>(index % (kLastIndex - 1)) + 1;
    const std::int32_t last = k > kLastIndex - static_cast<std::int32_t>(length) ? kLastIndex : k + length;
    // The loops are reached only from a start (the sum 0 before the first
    // term) or with sums far from zero, above the tolerance: every partial
    // sum of the series is at least x / 2 for x > 0, at least |x| for x < 0,
    // and no term is larger than x. So are the states here: the terms move
    // the sum by less than half of it over the loop, or it starts.
    const bool start = sum == 0.0 && k == 1;
    const bool far_from_zero = std::fabs(a) / k * length < std::fabs(sum) / 2 && e < std::fabs(sum);
    if (e <= 0.0 || !(start || far_from_zero)) return 0;
    char input[192];
    std::snprintf(input, sizeof input, "x %a, e %a, from sum %a, a %a, k %d, to %d", x, e, sum, a, k, last);
    describe_input(input);

    // A loop certain to pass the last index faults as the fast forms find it
    // certain, at its start or at an index check on the way (every 2^20
    // terms), the reference only at the last index (the last-index tests'
    // part): where the fast form faults so, the reference's loop must go on
    // to `last`; a loop certain to pass it from the start is left to them.
    const ToleranceState from{sum, a, k};
    const bool to_last_index = runs_past_last_index(x, a, k, e);
    const Outcome expected =
        to_last_index ? Outcome{} : outcome([&] { return reference::continue_tolerance_sum_to(x, e, from, last); });
    const std::int32_t n = static_cast<std::int32_t>(length) + 1;
    const double reduced_e = reduced_tolerance(e);
    const NTermWalk walked = reference::resume_n_term_walk(x, walk_start(x), n, e, reduced_e);
    for (const Form& form : kForms) {
        if (!form.here) continue;
        const Outcome got = outcome([&] { return form.continue_to(x, e, from, last); });
        const bool certain_to_pass = got.faulted && got.fault == Fault::integer_overflow && !expected.faulted &&
                                     expected.state.k - 1 == last;
        if (!to_last_index && !certain_to_pass && !(got == expected))
            fail(std::string(loop_form_name(form.form)) + ": tolerance loop " + describe(got) + ", reference",
                 describe(expected));
        const NTermWalk walk = form.resume(x, walk_start(x), n, e, reduced_e);
        if (!same_walk(walk, walked))
            fail(std::string(loop_form_name(form.form)) + ": walk " + describe(walk) + ", reference",
                 describe(walked));
    }
    return 0;
}
