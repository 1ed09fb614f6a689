// When a tolerance loop is certain to pass the largest term index.
#pragma once

#include <cstdint>

namespace lnseries {

// True when every term from the k-th to the 2147483647th is certain to be
// greater than e in magnitude, a being the stored k-th power (|x| < 1,
// |a| <= 1, k >= 1): the loop would then add them all and pass the index.
bool runs_past_last_index(double x, double a, std::int32_t k, double e);

} // namespace lnseries
