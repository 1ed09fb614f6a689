// The single steps of the series loops, each exactly as the program defines
// it: the reference loops are made of them, and the fast loops fall back to
// them wherever binary64 arithmetic cannot decide the result.
#pragma once

#include "extended/extended.h"

#include <cstdint>

namespace lnseries::step {

// v as an extended value, exactly.
inline Extended widen(double v) { return Extended::from_double(v); }

// a := -a * x: the change of sign exact, the product formed in extended
// precision and stored.
inline double next_power(double a, double x) { return (-widen(a) * widen(x)).store(); }

// The term a / k, formed in extended precision and not stored.
inline Extended term(double a, std::int32_t k) { return widen(a) / Extended::from_int32(k); }

// sum := term + sum, added in extended precision and stored.
inline double add_term(Extended term, double sum) { return (term + widen(sum)).store(); }

// |term| > e, the loop test of the tolerance sums.
inline bool exceeds(Extended term, double e) { return term.abs() > widen(e); }

} // namespace lnseries::step
