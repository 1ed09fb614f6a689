/*
 * Gives the inline extended steps ordinary functions to call; those taking a and k form the term
 * anew, without storing it as binary64.
 */
#include "series/fast/extended_fallbacks.h"

#include "series/extended_steps.h"

namespace lnseries::fallback {

double next_power(double a, double x) { return step::next_power(a, x); }

double add_term(double a, std::int32_t k, double sum) { return step::add_term(step::term(a, k), sum); }

bool term_exceeds(double a, std::int32_t k, double e) { return step::exceeds(step::term(a, k), e); }

} // namespace lnseries::fallback
