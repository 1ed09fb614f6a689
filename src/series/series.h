// The series evaluation: the reference value ln(1 + x), the N-term sum and
// the two tolerance sums of the Maclaurin series x - x^2/2 + x^3/3 - ...
// Every operation is one extended operation; every assignment to a binary64
// variable is a store that rounds again to 53 bits. The sums run fast loops
// in binary64 that give the same bits as the straightforward extended loops
// of reference_loops.h, which they fall back to wherever binary64 cannot
// decide a step; they allocate nothing.
#pragma once

#include "series/sum_state.h"

#include <cstdint>

namespace lnseries {

// s = ln(1 + x), from the extended sum 1 + x.
double reference_value(double x);

// s1: the first n terms, n > 0.
double n_term_sum(double x, std::int32_t n);

// s2: terms taken while |a / k| > e, starting from the first term.
ToleranceState tolerance_sum(double x, double e);

// s3: continues `from` while |a / k| > e (e is already the reduced tolerance).
// A loop that would add the term at index 2147483647 and go on raises
// Fault::integer_overflow; one certain to get there raises it at once.
ToleranceState continue_tolerance_sum(double x, double e, ToleranceState from);

// E / 10, formed in extended precision and stored.
double reduced_tolerance(double e);

// The first n terms, n > 0, with the tests of the tolerance loops for e and
// then reduced_e on the way (kNoTolerance for none).
NTermWalk n_term_walk(double x, std::int32_t n, double e, double reduced_e);

// The same walk in steps, from walk_start (sum_state.h) before its first term:
// resume_n_term_walk takes a walk on from where it stopped (resume.k) to the
// term `last`, or to where the sum settles before it, with the same e and
// reduced_e throughout. A walk settled, or at the last index, stays as it is.
// Resumed at increasing indices up to n, it gives n_term_walk(x, n, e,
// reduced_e) bit for bit, the ends found on the way and the early end
// included.
NTermWalk resume_n_term_walk(double x, const NTermWalk& walk, std::int32_t last, double e, double reduced_e);

// continue_tolerance_sum stopped at an index: the terms from `from` to the
// term `last` at most. The loop ended when the state's k <= last; otherwise
// k = last + 1, and continuing from the state goes on as the loop at once
// would (last = kLastTermIndex is the loop at once, with its fault).
ToleranceState continue_tolerance_sum_to(double x, double e, ToleranceState from, std::int32_t last);

// Where a sampled run (SeriesSums with a SampleSink) is when it stops.
enum class SamplePhase {
    walk,       // the walk of the N-term sum
    tolerance,  // s2's loop, on from where the walk ended
    continued,  // s3's loop
    settled,    // after the walk's early end, up to N: nothing more to add
};

// A stop of a sampled run: the sum of the first `count` terms (as s1 with
// N = count would be) and the magnitude of the first term left out of it,
// the extended |a / k| for k = count + 1, stored (-1 where it is not
// formed: after the walk settled, or at the last index).
struct SeriesSample {
    std::int32_t count;
    double sum;
    double next_term;
    SamplePhase phase;
    bool settled; // the sum settled at or before count: it stays as it is
};

// Gets the stops of a sampled run, by increasing count: every count up to
// 100, then 40 a decade (next_sample_count), N, and the counts of s2 and s3.
// Between two samples the run stops at least every kTermsBetweenStops terms
// as well, without a sample: where the platform may end it (the page's
// worker lets its stop button take effect there).
class SampleSink {
public:
    virtual void sample(const SeriesSample& sample) = 0;
    virtual void between_samples() {}

protected:
    ~SampleSink() = default;
};

// The count of the stop after `count` (the last index at most).
std::int32_t next_sample_count(std::int32_t count);

// s1, s2 and s3 of one run, from one walk of the series.
//
// The N-term sum and the tolerance sum start from the same state (the sum
// +0, the first power x exactly: -(-1) * x is x), advance the power in the
// same way (a := -a * x, formed in extended precision and stored) and add
// the same extended quotient of the power by the term's index, unstored, in
// the same way (a / i + s1 and a / k + s2 are the same extended addition,
// stored). So after j terms both loops hold the same sum, and s2 is the
// N-term sum after k2 - 1 terms, s3 the same after k3 - 1 terms (k2 and k3
// the indices the tolerance loops end at): one walk of max(N, k3 - 1)
// terms, making the tolerance tests on its way, gives all three, where the
// loops one after the other go through N + k3 - 1.
//
// The sums are asked for in the run's order, and each is returned as soon
// as the walk has got to it: s1 after term N (or the early end, after which
// no term changes it), even when s2 or s3 end further on; the tolerance
// loops take on from there. A tolerance loop that passes the last index
// raises its fault when its own sum is asked for, as the loops one after
// the other do.
class SeriesSums {
public:
    // n > 0; e the tolerance of s2, whose tenth (reduced_tolerance) is that
    // of s3.
    SeriesSums(double x, std::int32_t n, double e);
    // The same run, stopping on its way for the samples (none without a
    // sink); the same sums.
    SeriesSums(double x, std::int32_t n, double e, SampleSink* samples);

    double n_term_sum();
    // After n_term_sum.
    ToleranceState tolerance_sum();
    // After tolerance_sum.
    ToleranceState continued_sum();

private:
    ToleranceState take_on(double e, SamplePhase phase);
    ToleranceState continue_sum(double e, ToleranceState from, SamplePhase phase);

    // The sampled forms (sampled_sums.cpp).
    NTermWalk sampled_walk();
    ToleranceState sampled_continuation(double e, ToleranceState from, SamplePhase phase);
    void sample_state(const ToleranceState& state, SamplePhase phase);
    void sample(std::int32_t count, double sum, double next_term, SamplePhase phase);
    void sample_settled_sums();

    double x_;
    std::int32_t n_;
    double e_;
    double reduced_e_;
    NTermWalk walk_{};
    ToleranceState s2_{};
    SampleSink* samples_ = nullptr;
    std::int32_t sampled_ = 0; // the count of the last sample
    bool settled_ = false;
    std::int32_t settled_at_ = 0;
};

} // namespace lnseries
