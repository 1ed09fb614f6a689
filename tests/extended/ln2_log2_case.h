// One row of tests/series/ln2_log2_cases.inc (tools/gen_ln2_log2_cases.py):
// v and the exact ln 2 * log2 v, rounded down in magnitude to 64 bits, with
// the size of the rest; and the checks the extended forms must meet.
#pragma once

#include "extended/extended_bits.h"

#include <cstdint>

namespace lnseries::test {

struct Ln2Log2Case {
    std::uint16_t exponent;
    std::uint64_t significand;
    bool negative;
    std::uint16_t result_exponent;
    std::uint64_t result_significand;
    int rest; // 0 exact, 1 below half a unit, 2 half, 3 above half
};

// 0 when |result| is the exact magnitude rounded down, 1 when it is the
// next value above, 2 otherwise.
inline int units_above(const Ln2Log2Case& c, const Bits& result)
{
    const Bits down{false, c.result_exponent, c.result_significand};
    if (magnitude(result) == down) return 0;
    return magnitude(result) == next_magnitude(down) ? 1 : 2;
}

inline bool within_one_unit(const Ln2Log2Case& c, const Bits& result)
{
    const int up = units_above(c, result);
    return result.negative == c.negative && (c.rest == 0 ? up == 0 : up <= 1);
}

inline bool correctly_rounded(const Ln2Log2Case& c, const Bits& result)
{
    const bool round_up = c.rest == 3 || (c.rest == 2 && (c.result_significand & 1));
    return result.negative == c.negative && units_above(c, result) == (round_up ? 1 : 0);
}

} // namespace lnseries::test
