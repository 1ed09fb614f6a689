// The states the series loops hand on, in every form: what a tolerance loop
// leaves, what the walk of the N-term sum finds on its way, and the
// tolerance that no term is below. The interface (series.h), the reference
// loops and the fast loops share them.
#pragma once

#include <cstdint>

namespace lnseries {

// The state a tolerance loop leaves: `a` is the stored signed power of the
// first term not added and `k` its number, so k - 1 terms are in `sum`.
struct ToleranceState {
    double sum;
    double a;
    std::int32_t k;
};

// What a walk of the N-term sum finds on its way when it also makes the
// tests of the tolerance loops at each of its terms: the first term not
// above e ends s2, and the first from there not above the reduced tolerance
// (that term again, first) ends s3.
struct NTermWalk {
    double s1;
    int ends_found;         // 0, 1 (s2's end) or 2 (the ends of s2 and s3)
    ToleranceState ends[2]; // the states in which s2 and s3 ended
    // The state after the walk's last term, every term of which exceeded the
    // tolerance of the end not yet found: where a tolerance loop takes on
    // from. Unless that last term was at the last index: a tolerance loop
    // from here would pass it.
    bool at_last_index;
    ToleranceState resume;
    // The sum stopped changing: no term after the walk's last (resume.k - 1)
    // changes s1, and the walk ended there, before the index it was to reach.
    bool settled;
    // The walk's last term left s1 unchanged: for x > 0 a second such term
    // in a row settles the sum (what a resumed walk needs to know).
    bool last_unchanged;
    // The stored power of the walk's last term (-1 before the first): a
    // resumed walk forms the next from it, as the walk at once does.
    double last_power;
};

// A tolerance below the magnitude of every term: a walk that watches it
// finds no end.
inline constexpr double kNoTolerance = -1.0;

// The walk of x before its first term: where every walk starts and a
// resumed one takes on.
inline NTermWalk walk_start(double x)
{
    return NTermWalk{0.0, 0, {}, false, ToleranceState{0.0, x, 1}, false, false, -1.0};
}

} // namespace lnseries
