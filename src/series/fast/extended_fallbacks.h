// The single extended steps the fast loops fall back to where binary64
// cannot decide a step, out of line: the fast loops are built more than once
// (for processors with different vector units), and these steps, built once,
// are the same for all of them.
// In context: doc/fast-loops.md.
#pragma once

#include <cstdint>

namespace lnseries::fallback {

// The stored power after a: -a * x in extended precision, stored.
double next_power(double a, double x);

// sum := a / k + sum, the term formed and added in extended precision.
double add_term(double a, std::int32_t k, double sum);

// |a / k| > e for the extended term a / k.
bool term_exceeds(double a, std::int32_t k, double e);

} // namespace lnseries::fallback
