// Number-to-text conversion: the integer form, and the fixed and exponent
// forms of an extended value.
#pragma once

#include "extended/extended.h"

#include <cstdint>
#include <string>

namespace lnseries {

// Decimal digits of v, "-" ahead of a negative value, blanks ahead up to
// `width` characters. 5 with width 3 gives "  5".
std::string integer_text(std::int32_t v, int width);

// decimals >= 0: the fixed form, e.g. 0.0375 with 10 decimals gives
// "0.0375000000"; decimals < 0: the exponent form, e.g. 0.0375 with width 23
// gives " 3.75000000000000E-0002". Blanks ahead pad the text to `width`.
std::string real_text(Extended v, int width, int decimals);

} // namespace lnseries
