#include "series/fallback_steps.h"

#include "series/index_bound.h"
#include "series/numeric_fault.h"
#include "series/series_steps.h"

#include <cmath>
#include <limits>

namespace lnseries::fallback {
namespace {

constexpr std::int32_t kLastIndex = std::numeric_limits<std::int32_t>::max();

// At a fixed point of the power (|a| * |x| rounds back to |a|, as it does
// for a non-zero subnormal a when |x| > 1/2) every later power has the same
// magnitude, so the terms only shrink with k: if the term at the last index
// still exceeds e, every term up to it does, and the loop would pass it.
bool stuck_past_last_index(double a, double e)
{
    return step::exceeds(step::term(a, kLastIndex), e);
}

} // namespace

double next_power(double a, double x) { return step::next_power(a, x); }

double add_term(double a, std::int32_t k, double sum) { return step::add_term(step::term(a, k), sum); }

bool term_exceeds(double a, std::int32_t k, double e) { return step::exceeds(step::term(a, k), e); }

void check_term_index(double x, double a, double next, std::uint32_t k, double e)
{
    // k - 1 = 2147483647: the term at the last index has been added.
    if (k > static_cast<std::uint32_t>(kLastIndex)) raise_fault(Fault::integer_overflow);
    if (std::fabs(next) == std::fabs(a) && stuck_past_last_index(a, e)) raise_fault(Fault::integer_overflow);
    if (runs_past_last_index(x, next, static_cast<std::int32_t>(k), e)) raise_fault(Fault::integer_overflow);
}

} // namespace lnseries::fallback
