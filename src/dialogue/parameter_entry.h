// Entry of the three parameters, each prompt repeated until its value is in
// range.
#pragma once

#include "extended/extended.h"

#include <cstdint>

namespace lnseries {

class Console;

// The store of a real read into x or E: beyond the binary64 range it raises
// the overflow fault; an infinite value is stored as it is.
double store_real(const Extended& v);

double enter_x(Console& console); // -1 < x < 1
std::int32_t enter_n(Console& console); // N > 0
double enter_e(Console& console); // 0 < E < 1

} // namespace lnseries
