// A binary64 value in the two forms that read back to the same bits: the
// hexadecimal form of C's "%a" and a decimal of 17 significant digits.
#pragma once

#include <string>

namespace lnseries {

// As "%a" writes it: 0.40729166666666666 gives "0x1.a111111111111p-2", 1
// gives "0x1p+0", a subnormal "0x0.<13 digits less the trailing zeros>p-1022",
// zero "0x0p+0"; "-" ahead when the sign bit is set. Precondition: finite.
std::string hex_text(double v);

// As "%.17g" writes it: "0.40729166666666666", "1.0000000000000001e-18".
// Precondition: finite.
std::string decimal_text(double v);

} // namespace lnseries
