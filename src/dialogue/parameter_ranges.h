// The ranges of the three parameters, which the prompts repeat until a value
// lies in and the command line refuses a value outside of.
#pragma once

#include <cstdint>

namespace lnseries {

constexpr bool x_in_range(double x) { return x > -1.0 && x < 1.0; }
constexpr bool n_in_range(std::int32_t n) { return n > 0; }
constexpr bool e_in_range(double e) { return e > 0.0 && e < 1.0; }

} // namespace lnseries
