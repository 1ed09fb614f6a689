// ln 2 (rounded to a 64-bit significand) times log2 v in the software
// extended form. The product is worked out in a 128-bit binary format with
// truncating operations (relative error below 2^-118 in all) and rounded
// once, by round_and_pack, to a 64-bit significand.
#include "extended/extended_soft.h"

#include "extended/extended_soft_parts.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace lnseries {
namespace soft {
namespace {

// sig * 2^(exponent - 127), sig with bit 127 set, or zero when sig is 0.
struct Wide {
    bool negative;
    int exponent;
    u128 sig;
};

constexpr u128 make_u128(std::uint64_t high, std::uint64_t low) { return u128{high} << 64 | low; }

// The constants are checked by the logarithm's reference values
// (tests/extended/ln2_log2_cases.inc, from tools/gen_ln2_log2_cases.py), which
// every result must match correctly rounded.
//
// ln 2 rounded to 64 bits, as the x87 unit's fldln2 gives it under rounding
// to nearest: 0.B17217F7D1CF79AB C9E3... rounded up.
constexpr std::uint64_t kLn2Significand = 0xB17217F7D1CF79ACU;
// 1 / ln 2 rounded to 128 bits, in [1, 2).
constexpr u128 kInvLn2Significand = make_u128(0xB8AA3B295C17F0BBU, 0xBE87FED0691D3E89U);
// A significand at sqrt 2, where the reduction of v to [1/sqrt 2, sqrt 2)
// halves it; the exact split point does not matter.
constexpr std::uint64_t kSqrt2Significand = 0xB504F333F9DE6484U;

Wide wide_from_int(int v)
{
    if (v == 0) return {false, 0, 0};
    const std::uint64_t magnitude = encoding::magnitude(v);
    const int lz = std::countl_zero(magnitude);
    return {v < 0, 63 - lz, u128{magnitude << lz} << 64};
}

// The high 128 bits of the 256-bit product a * b.
u128 multiply_high(u128 a, u128 b)
{
    const auto al = static_cast<std::uint64_t>(a), ah = static_cast<std::uint64_t>(a >> 64);
    const auto bl = static_cast<std::uint64_t>(b), bh = static_cast<std::uint64_t>(b >> 64);
    const u128 ll = u128{al} * bl, lh = u128{al} * bh, hl = u128{ah} * bl, hh = u128{ah} * bh;
    const u128 mid = (ll >> 64) + static_cast<std::uint64_t>(lh) + static_cast<std::uint64_t>(hl);
    return hh + (lh >> 64) + (hl >> 64) + (mid >> 64);
}

// The product, truncated to 128 bits.
Wide multiply(const Wide& a, const Wide& b)
{
    if (a.sig == 0 || b.sig == 0) return {a.negative != b.negative, 0, 0};
    u128 high = multiply_high(a.sig, b.sig);
    int exponent = a.exponent + b.exponent + 1;
    if (!(high >> 127)) {
        high <<= 1;
        --exponent;
    }
    return {a.negative != b.negative, exponent, high};
}

// The sum, the smaller operand's bits below the larger one's last place
// truncated.
Wide add(Wide a, Wide b)
{
    if (b.sig == 0) return a;
    if (a.sig == 0) return b;
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.sig < b.sig)) std::swap(a, b);
    const int shift = a.exponent - b.exponent;
    const u128 aligned = shift >= 128 ? 0 : b.sig >> shift;
    if (a.negative == b.negative) {
        const u128 s = a.sig + aligned;
        if (s < a.sig) return {a.negative, a.exponent + 1, (s >> 1) | u128{1} << 127};
        return {a.negative, a.exponent, s};
    }
    const u128 d = a.sig - aligned;
    if (d == 0) return {false, 0, 0};
    const int lz = leading_zeros(d);
    return {a.negative, a.exponent - lz, d << lz};
}

// num / den to 128 bits, truncated, for 0 < num < den < 2^126.
Wide divide(u128 num, u128 den)
{
    u128 q = 0;
    int steps = 0;
    while (!(q >> 127)) {
        num <<= 1;
        q <<= 1;
        if (num >= den) {
            num -= den;
            q |= 1;
        }
        ++steps;
    }
    return {false, 127 - steps, q};
}

// sum over k >= 0 of u^k / (2k + 1) for 0 <= u < 1/32, as a Wide in [1, 2).
// Fixed point with 127 fraction bits: the sum stays below 1.011, the terms
// fall by a factor 32 or more, and each truncation costs at most 2^-127.
Wide odd_reciprocal_series(const Wide& u)
{
    const int shift = -(u.exponent + 1); // u * 2^128 = u.sig >> shift
    const u128 u_fixed = shift >= 128 ? 0 : u.sig >> shift;
    u128 sum = u128{1} << 127;
    u128 power = u_fixed; // u^k * 2^128
    for (std::uint64_t k = 1; power != 0; ++k) {
        sum += (power >> 1) / (2 * k + 1);
        power = multiply_high(power, u_fixed);
    }
    return {false, 0, sum};
}

// log2 m for a significand m = sig * 2^-63 in [1, 2), as log2 of m or m / 2,
// whichever lies in [1/sqrt 2, sqrt 2), plus 0 or 1: through
// ln r = 2 atanh t = 2t * sum t^2k / (2k + 1), t = (r - 1) / (r + 1).
Wide log2_of_significand(std::uint64_t sig, int& exponent)
{
    // r - 1 and r + 1 in units of 2^-64.
    u128 num, den;
    bool negative;
    if (sig < kSqrt2Significand) {
        num = u128{sig - kIntegerBit} << 1;
        den = (u128{sig} << 1) + (u128{1} << 64);
        negative = false;
    } else {
        ++exponent;
        num = (u128{1} << 64) - sig;
        den = u128{sig} + (u128{1} << 64);
        negative = true;
    }
    if (num == 0) return {false, 0, 0};
    Wide t = divide(num, den);
    t.negative = negative;
    const Wide series = odd_reciprocal_series(multiply(t, t));
    Wide ln = multiply(t, series);
    ++ln.exponent;
    return multiply(ln, Wide{false, 0, kInvLn2Significand});
}

} // namespace
} // namespace soft

using namespace soft;

SoftExtended ln2_times_log2(SoftExtended v)
{
    const Unpacked u = unpack(v);
    if (u.kind == Kind::nan || u.kind == Kind::unsupported) return nan_result(v, v);
    if (u.kind == Kind::zero) return infinity(true);
    if (u.negative) return default_nan();
    if (u.kind == Kind::infinite) return v;
    int exponent = u.exponent;
    const Wide fraction = log2_of_significand(u.significand, exponent);
    const Wide log2 = add(wide_from_int(exponent), fraction);
    const Wide product = multiply(log2, Wide{false, -1, u128{kLn2Significand} << 64});
    return round_and_pack(product.negative, product.exponent, product.sig);
}

} // namespace lnseries
