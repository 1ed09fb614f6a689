// Entry of the three parameters, each prompt repeated until its value is in
// range.
#pragma once

#include <cstdint>

namespace lnseries {

class Console;

double enter_x(Console& console); // -1 < x < 1
std::int32_t enter_n(Console& console); // N > 0
double enter_e(Console& console); // 0 < E < 1

} // namespace lnseries
