// Power-of-ten scaling of an extended value: v * 10^n for n > 0, v / 10^-n
// for n < 0, as up to three rounded operations by the 80-bit values nearest
// to the powers of ten.
#pragma once

#include "extended/extended.h"

namespace lnseries {

// The 80-bit value nearest to 10^p, for the p the scaling uses: 0..31,
// multiples of 32 up to 480 and multiples of 512 up to 4608.
Extended pow10_factor(int p);

// |n| >= 5120 gives +infinity for n > 0, whatever v is, and +0 for n < 0.
// A step whose result overflows raises the overflow fault.
Extended scale_pow10(Extended v, int n);

} // namespace lnseries
