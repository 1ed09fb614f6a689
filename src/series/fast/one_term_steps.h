// One term of each fast loop, with the loop's own tests: the loops that go
// one term at a time are made of these, and the loops that go four terms at
// a time fall back to them for four terms they cannot take at once.
// In context: doc/fast-loops.md.
#pragma once

#include "series/fast/power_step.h"
#include "series/fast/running_sum.h"
#include "series/sum_state.h"
#include "series/term_index.h"

#include <cstdint>

namespace lnseries::fast {
// Each file that builds fast loops gets its own copy, built for its own
// processor options.
namespace {

// The early end of the N-term sum. The stored power never grows in
// magnitude (|x| < 1 and the roundings are monotone), so neither does the
// term a / i. A term that leaves s1 unchanged lies between s1 and the
// rounding boundary next to it on its side, and so does every later term of
// its sign. Once a term of each sign that later terms can have has left s1
// unchanged (one term for x <= 0, two in a row for x > 0), no remaining term
// can change s1.
class EarlyEnd {
public:
    // For x <= 0 every term has the sign of the first (x, -x^2, x^3, ...
    // are all negative, or all zero); for x > 0 the signs alternate. Taken
    // on after a term that left s1 unchanged, or not (false at the start).
    EarlyEnd(double x, bool last_unchanged) : one_sign_(!(x > 0.0)), previous_unchanged_(last_unchanged) {}

    // After a term: true when no later term can change s1.
    bool after(bool changed)
    {
        if (changed) [[likely]] {
            previous_unchanged_ = false;
            return false;
        }
        if (one_sign_ || previous_unchanged_) return settled_ = true;
        previous_unchanged_ = true;
        return false;
    }

    // After terms that all changed s1.
    void after_changes() { previous_unchanged_ = false; }

    // Whether no later term can change s1, and whether the last term left
    // it unchanged.
    bool settled() const { return settled_; }
    bool last_unchanged() const { return previous_unchanged_; }

private:
    bool one_sign_;
    bool previous_unchanged_;
    bool settled_ = false;
};

// The tests of the tolerance loops that the walk of the N-term sum makes at
// each of its terms, before adding it (see SeriesSums): a term not above
// the tolerance of the end not yet found ends that tolerance sum, in the
// state of the sum of the terms before it, its own power and its index; the
// first test of s3 is on the term that ended s2.
class ToleranceWatch {
public:
    // The watch of a walk from where it stopped (walk_start() before its
    // first term), with the ends it has found.
    ToleranceWatch(NTermWalk& walk, double e, double reduced_e)
        : walk_(walk), e_(walk.ends_found == 0 ? e : walk.ends_found == 1 ? reduced_e : kNoTolerance),
          reduced_(reduced_e)
    {
    }

    // The tolerance of the end not yet found; kNoTolerance once both are.
    double e() const { return e_; }

    // Term k, d its binary64 quotient a / k, before it is added to sum.
    void test(const RunningSum& sum, double d, double a, std::int32_t k)
    {
        while (!term_exceeds(d, a, k, e_)) {
            walk_.ends[walk_.ends_found++] = ToleranceState{sum.value(), a, k};
            e_ = walk_.ends_found == 1 ? reduced_ : kNoTolerance;
        }
    }

private:
    NTermWalk& walk_;
    double e_;
    double reduced_;
};

// Term i of the walk of the N-term sum, d its binary64 quotient
// a / divisor: the tolerance tests, then the term added to s1; true when the
// walk ends with it.
template <class Product>
bool walk_step(RunningSum& s1, EarlyEnd& end, ToleranceWatch& watch, double d, double a, std::int32_t i,
               double divisor, std::int32_t n)
{
    watch.test(s1, d, a, i);
    const bool changed = s1.template add<Product>(d, a, i, divisor);
    return end.after(changed) || i == n;
}

// The walk ended or stopped with term i, whose power is a: its state, with
// what its early end saw, for a walk taken on from there.
template <class Product>
void end_walk(NTermWalk& walk, const RunningSum& s1, const PowerStep<Product>& power, double a, std::int32_t i,
              const EarlyEnd& end)
{
    walk.s1 = s1.value();
    walk.at_last_index = i == kLastTermIndex;
    walk.resume = walk.at_last_index ? ToleranceState{walk.s1, a, i} : ToleranceState{walk.s1, power.next(a), i + 1};
    walk.settled = end.settled();
    walk.last_unchanged = end.last_unchanged();
    walk.last_power = a;
}

// Term k of a tolerance loop, d its binary64 quotient a / divisor: false,
// with nothing changed, when the loop ends before it; otherwise adds it and
// counts it in k.
template <class Product>
bool tolerance_step(RunningSum& sum, std::uint32_t& k, double d, double a, double divisor,
                    const PowerStep<Product>& power, double x, double e)
{
    if (!term_exceeds(d, a, static_cast<std::int32_t>(k), e)) return false;
    sum.template add<Product>(d, a, static_cast<std::int32_t>(k), divisor);
    ++k;
    if ((k & kIndexCheckMask) == 0) [[unlikely]] check_term_index(x, a, power.next(a), k, e);
    return true;
}

} // namespace
} // namespace lnseries::fast
