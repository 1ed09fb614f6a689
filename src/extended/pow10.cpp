/*
 * Scales by a power of ten in up to three table steps: the exponent splits into a part below 32, a
 * multiple of 32 below 512 and a multiple of 512. Each step rounds once and is checked for
 * overflow before the next begins.
 */
#include "extended/pow10.h"

#include "extended/numeric_fault.h"

#include <cstdint>
#include <limits>

namespace lnseries {
namespace {

struct Pow10Entry {
    std::uint64_t significand;
    std::uint16_t biased_exponent;
};

#include "extended/pow10_table.inc"

Extended factor(const Pow10Entry& e) { return Extended::from_parts(false, e.biased_exponent, e.significand); }

Extended apply(Extended v, const Pow10Entry& e, bool multiply)
{
    const Extended r = multiply ? v * factor(e) : v / factor(e);
    check_overflow(v.is_inf(), r.is_inf());
    return r;
}

} // namespace

Extended pow10_factor(int p)
{
    // A p between the listed ones falls to the entry below it: p = 40 takes index 1 of the medium
    // table.
    if (p < 32) return factor(kPow10Small[p]);
    if (p < 512) return factor(kPow10Medium[p / 32]);
    return factor(kPow10Large[p / 512]);
}

Extended scale_pow10(Extended v, int n)
{
    if (n == 0) return v;
    const bool multiply = n > 0;
    const int m = n > 0 ? n : -n;
    // From here m / 512 would be 10 or more, past the last power the scaling uses, 4608 = 9 * 512.
    if (m >= 5120) {
        return multiply ? Extended::from_double(std::numeric_limits<double>::infinity()) : Extended();
    }
    // For n = -1000, m = 1000 divides by 10^8, then 10^480 (index 31 % 16 = 15), then 10^512
    // (index 1).
    v = apply(v, kPow10Small[m % 32], multiply);
    if ((m / 32) % 16 != 0) v = apply(v, kPow10Medium[(m / 32) % 16], multiply);
    if (m / 512 != 0) v = apply(v, kPow10Large[m / 512], multiply);
    return v;
}

} // namespace lnseries
