/*
 * Does 80-bit extended arithmetic with integer operations. Add, multiply and divide share one
 * path: unpack sorts each operand into a kind and normalises it, the special kinds return early,
 * and finite operands yield a 128-bit intermediate that round_and_pack rounds and encodes.
 * Subtraction is addition with the second sign flipped. Comparison stops after unpacking, and
 * store() and round_to_uint64() have roundings of their own. The functions share no mutable state,
 * but the intermediate must reach round_and_pack with bit 127 set, or be zero.
 */
#include "extended/extended_soft.h"

#include "extended/extended_value.h"
#include "extended/extended_soft_parts.h"
#include "extended/processor.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace lnseries {

static_assert(ExtendedValue<SoftExtended>);

namespace soft {

// Tests the exponent field before the integer bit, because a clear integer bit is legal when the
// field is 0. Callers must look at kind first: exponent is a placeholder 0 for everything but
// finite values.
Unpacked unpack(SoftExtended v)
{
    const bool negative = v.sign_bit();
    const int biased = v.biased_exponent();
    const std::uint64_t sig = v.significand();
    if (biased == kMaxBiasedExponent) {
        if (!(sig & kIntegerBit)) return {Kind::unsupported, negative, 0, sig};
        return {sig == kIntegerBit ? Kind::infinite : Kind::nan, negative, 0, sig};
    }
    if (biased == 0) {
        // Subnormal (and pseudo-subnormal) values: sig * 2^-16445.
        if (sig == 0) return {Kind::zero, negative, 0, 0};
        const int shift = std::countl_zero(sig);
        // Field 0 has the same scale as field 1, hence 1 - bias. The smallest subnormal, sig 1,
        // shifts by 63 and comes out as 2^63 with exponent -16445.
        return {Kind::finite, negative, 1 - kExponentBias - shift, sig << shift};
    }
    if (!(sig & kIntegerBit)) return {Kind::unsupported, negative, 0, sig};
    return {Kind::finite, negative, biased - kExponentBias, sig};
}

// The integer bit must be set here, or unpack would class the result as unsupported instead of
// nan.
SoftExtended default_nan() { return SoftExtended::from_parts(true, kMaxBiasedExponent, kIntegerBit | kQuietBit); }

SoftExtended infinity(bool negative) { return SoftExtended::from_parts(negative, kMaxBiasedExponent, kIntegerBit); }

namespace {

SoftExtended quieted(SoftExtended v)
{
    return SoftExtended::from_parts(v.sign_bit(), kMaxBiasedExponent, v.significand() | kQuietBit);
}

SoftExtended zero(bool negative) { return SoftExtended::from_parts(negative, 0, 0); }

bool is_nan_kind(Kind k) { return k == Kind::nan || k == Kind::unsupported; }

// The 64-bit significand of m * 2^(exponent - 127) and its biased exponent,
// rounded to nearest even at bit 64 of m, subnormal below the normal range.
struct Rounded {
    int biased;
    std::uint64_t significand;
};

Rounded round_at_bit_64(int exponent, u128 m)
{
    int biased = exponent + kExponentBias;
    if (biased < 1) {
        // Moves m to the fixed scale of the subnormal range. The sticky shift keeps a trace of the
        // lost bits, so a value just above a tie is still rounded up.
        m = shift_right_sticky(m, 1 - biased);
        biased = 0;
    }
    std::uint64_t sig = static_cast<std::uint64_t>(m >> 64);
    const auto rest = static_cast<std::uint64_t>(m);
    // The low 64 bits are the discarded fraction and kIntegerBit is exactly half of it. On a tie
    // the odd significand goes up to the even one.
    if (rest > kIntegerBit || (rest == kIntegerBit && (sig & 1))) {
        ++sig;
        // An all-ones significand wraps to 0 when incremented; the true result is 2^64, which is
        // 2^63 with the exponent one higher.
        if (sig == 0) {
            sig = kIntegerBit;
            ++biased;
        }
    }
    // A subnormal that rounded up to 2^63 is now the smallest normal value and needs exponent
    // field 1.
    if (biased == 0 && (sig & kIntegerBit)) biased = 1;
    return {biased, sig};
}

} // namespace

// At least one operand must be a NaN or unsupported: once unsupported is ruled out, an a that is
// not a NaN means that b is taken to be one.
SoftExtended nan_result(SoftExtended a, SoftExtended b)
{
    const Kind ka = unpack(a).kind;
    const Kind kb = unpack(b).kind;
    if (ka == Kind::unsupported || kb == Kind::unsupported) return default_nan();
    if (ka != Kind::nan) return quieted(b);
    if (kb != Kind::nan) return quieted(a);
    // Two NaNs: the one with the larger significand.
    return (a.significand() | kQuietBit) >= (b.significand() | kQuietBit) ? quieted(a) : quieted(b);
}

SoftExtended round_and_pack(bool negative, int exponent, u128 m)
{
    // A zero has no bit 127 to place, so it must leave before the rounding, which would pair a
    // zero significand with a non-zero exponent.
    if (m == 0) return zero(negative);
    const Rounded r = round_at_bit_64(exponent, m);
    // Tested after rounding, because the carry out of an all-ones significand can itself push the
    // exponent to the maximum.
    if (r.biased >= kMaxBiasedExponent) return infinity(negative);
    return SoftExtended::from_parts(negative, static_cast<std::uint16_t>(r.biased), r.significand);
}

namespace {

// The one rounding to binary64: nearest even at 53 bits, gradual underflow,
// infinity beyond the largest finite value.
double round_to_binary64(bool negative, int exponent, std::uint64_t sig)
{
    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    int biased = exponent + 1023;
    if (biased < 1) {
        sig = static_cast<std::uint64_t>(shift_right_sticky(sig, 1 - biased));
        biased = 0;
    }
    // Keeps 53 bits and leaves 11, with 0x400 as half. For sig 0x8000000000000C00, mant is 2^52 +
    // 1 and rest is 0x400: a tie with an odd mant, so it goes up to 2^52 + 2.
    std::uint64_t mant = sig >> 11;
    const std::uint64_t rest = sig & 0x7FF;
    if (rest > 0x400 || (rest == 0x400 && (mant & 1))) ++mant;
    if (mant >> 53) {
        mant >>= 1;
        ++biased;
    }
    if (biased >= 0x7FF) return std::bit_cast<double>(sign | std::uint64_t{0x7FF} << 52);
    // A normal mantissa carries its integer bit into the exponent field, so
    // the field is biased - 1 plus that bit; a subnormal one that rounded up
    // to 2^52 becomes the smallest normal value the same way.
    const std::uint64_t field = biased == 0 ? 0 : static_cast<std::uint64_t>(biased - 1) << 52;
    // For 1.0, biased is 1023 and mant is 2^52: 1022 << 52 plus 2^52 puts 1023 in the exponent
    // field.
    return std::bit_cast<double>(sign | (field + mant));
}

// (high * 2^64) / divisor and its remainder, for high < divisor: one
// hardware division where there is one for 128 by 64 bits.
std::uint64_t divide_by_64(std::uint64_t high, std::uint64_t divisor, std::uint64_t& remainder)
{
#if defined(LNSERIES_X86_64) && !defined(LNSERIES_SOFT_PORTABLE)
    std::uint64_t quotient;
    // Divides rdx:rax, here high:0. The quotient must fit in 64 bits, which high < divisor
    // ensures; otherwise the instruction raises a divide error.
    asm("divq %[d]" : "=a"(quotient), "=d"(remainder) : [d] "r"(divisor), "a"(std::uint64_t{0}), "d"(high) : "cc");
    return quotient;
#else
    const u128 numerator = u128{high} << 64;
    remainder = static_cast<std::uint64_t>(numerator % divisor);
    return static_cast<std::uint64_t>(numerator / divisor);
#endif
}

} // namespace
} // namespace soft

using namespace soft;

double SoftExtended::store() const
{
    const Unpacked u = unpack(*this);
    const std::uint64_t sign = negative_ ? std::uint64_t{1} << 63 : 0;
    switch (u.kind) {
    case Kind::zero:
        return std::bit_cast<double>(sign);
    case Kind::infinite:
        return std::bit_cast<double>(sign | std::uint64_t{0x7FF} << 52);
    case Kind::nan:
        // 0xFFF << 51 fills the exponent field and the quiet bit. The payload loses its low 11
        // bits, and the integer bit is masked off because binary64 does not store it.
        return std::bit_cast<double>(sign | std::uint64_t{0xFFF} << 51 | (significand_ & ~kIntegerBit) >> 11);
    case Kind::unsupported:
        // Recurses once: the default NaN has its integer bit set and so takes the nan case.
        return default_nan().store();
    case Kind::finite:
        break;
    }
    return round_to_binary64(u.negative, u.exponent, u.significand);
}

// Precondition: 0 <= v < 2^64.
std::uint64_t SoftExtended::round_to_uint64() const
{
    const Unpacked u = unpack(*this);
    // Exponents below -1 mean values under one half, which round to 0. Non-finite kinds also give
    // 0, and the sign is not looked at.
    if (u.kind != Kind::finite || u.exponent < -1) return 0;
    if (u.exponent >= 63) return u.significand;
    const int shift = 63 - u.exponent; // 1..64
    // Splits the value into integer and fraction, the fraction scaled so that 2^63 is one half.
    // 2.5 gives whole 2 and a tie, so 2; 3.5 gives whole 3 and a tie, so 4. A shift of 64, for
    // values in [0.5, 1), is handled apart because shifting a 64-bit integer by 64 is undefined.
    const std::uint64_t whole = shift == 64 ? 0 : u.significand >> shift;
    const std::uint64_t rest = shift == 64 ? u.significand : u.significand << (64 - shift);
    const bool up = rest > kIntegerBit || (rest == kIntegerBit && (whole & 1));
    return whole + (up ? 1 : 0);
}

SoftExtended SoftExtended::sum(SoftExtended a, SoftExtended b, bool subtract)
{
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    if (is_nan_kind(x.kind) || is_nan_kind(y.kind)) return nan_result(a, b);
    // From here on a subtraction is an addition. The flip comes after the NaN check, and
    // nan_result gets the untouched operands, so a NaN keeps its own sign.
    y.negative = y.negative != subtract;
    if (x.kind == Kind::infinite) {
        return y.kind == Kind::infinite && x.negative != y.negative ? default_nan() : infinity(x.negative);
    }
    if (y.kind == Kind::infinite) return infinity(y.negative);
    // Two zeros give -0 when both signs are negative after the flip, and +0 otherwise.
    if (y.kind == Kind::zero) return x.kind == Kind::zero ? zero(x.negative && y.negative) : a;
    if (x.kind == Kind::zero) return from_parts(y.negative, b.exponent_, b.significand_);
    // The larger magnitude must be x: the alignment shift is then not negative, mx - my cannot
    // wrap, and x supplies the sign of the result.
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) std::swap(x, y);

    // Two spare bits above the larger significand take the carry; more than
    // 60 below it keep the sticky bit of the smaller one out of the rounding.
    const u128 mx = u128{x.significand} << 62;
    const u128 my = shift_right_sticky(u128{y.significand} << 62, x.exponent - y.exponent);
    const u128 m = x.negative == y.negative ? mx + my : mx - my;
    // Exact cancellation gives +0 whatever the operand signs, as rounding to nearest requires.
    if (m == 0) return zero(false);
    const int lz = leading_zeros(m);
    // x's top bit sits at bit 125, hence the 2. For 1 + 1, m is 2^126 and lz is 1, so the exponent
    // becomes 0 + 2 - 1 = 1.
    return round_and_pack(x.negative, x.exponent + 2 - lz, m << lz);
}

SoftExtended operator*(SoftExtended a, SoftExtended b)
{
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    if (is_nan_kind(x.kind) || is_nan_kind(y.kind)) return nan_result(a, b);
    const bool negative = x.negative != y.negative;
    if (x.kind == Kind::infinite || y.kind == Kind::infinite) {
        return x.kind == Kind::zero || y.kind == Kind::zero ? default_nan() : infinity(negative);
    }
    if (x.kind == Kind::zero || y.kind == Kind::zero) return zero(negative);
    const u128 m = u128{x.significand} * y.significand; // in [2^126, 2^128)
    const int lz = leading_zeros(m);
    // The product is exact in 128 bits, so no sticky bit is needed. For 1 * 1, m is 2^126, lz is 1
    // and the exponent stays 0; for 1.5 * 1.5, bit 127 is set and the exponent is 1.
    return round_and_pack(negative, x.exponent + y.exponent + 1 - lz, m << lz);
}

SoftExtended operator/(SoftExtended a, SoftExtended b)
{
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    if (is_nan_kind(x.kind) || is_nan_kind(y.kind)) return nan_result(a, b);
    const bool negative = x.negative != y.negative;
    if (x.kind == Kind::infinite) return y.kind == Kind::infinite ? default_nan() : infinity(negative);
    if (y.kind == Kind::infinite) return zero(negative);
    if (y.kind == Kind::zero) return x.kind == Kind::zero ? default_nan() : infinity(negative);
    if (x.kind == Kind::zero) return zero(negative);

    // 65 or 66 quotient bits (x.sig / y.sig * 2^65) and a sticky remainder.
    const bool high_bit = x.significand >= y.significand;
    std::uint64_t r;
    const std::uint64_t low = divide_by_64(high_bit ? x.significand - y.significand : x.significand,
                                           y.significand, r);
    u128 q = (u128{high_bit} << 64 | low) << 1;
    // One more quotient bit from twice the remainder, which may need 65 bits.
    const bool doubled_carry = r >> 63;
    r <<= 1;
    if (doubled_carry || r >= y.significand) {
        q |= 1;
        // When doubling carried out of 64 bits, the wrapped subtraction still gives the right
        // remainder, since the true difference is below y.significand.
        r -= y.significand;
    }
    const int lz = leading_zeros(q);
    // 1 / 1 gives q = 2^65, lz 62 and exponent 0; 1 / 1.5 gives 65 bits, lz 63 and exponent -1.
    // The shift leaves bit 0 clear for the sticky remainder.
    return round_and_pack(negative, x.exponent - y.exponent + 62 - lz, (q << lz) | (r != 0 ? 1 : 0));
}

SoftExtended::Order SoftExtended::compare(SoftExtended a, SoftExtended b)
{
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    // Unordered makes all five comparison operators false, == included, even for a NaN compared
    // with itself.
    if (is_nan_kind(x.kind) || is_nan_kind(y.kind)) return Order::unordered;
    if (x.kind == Kind::zero && y.kind == Kind::zero) return Order::equal;
    if (x.negative != y.negative) {
        // Mixed signs with at most one zero: the negative one is smaller.
        return x.negative ? Order::less : Order::greater;
    }
    // Same sign: order the magnitudes, then flip for negatives.
    auto rank = [](const Unpacked& u) { return u.kind == Kind::zero ? 0 : u.kind == Kind::finite ? 1 : 2; };
    Order magnitude = Order::equal;
    if (rank(x) != rank(y)) {
        magnitude = rank(x) < rank(y) ? Order::less : Order::greater;
    } else if (rank(x) == 1 && (x.exponent != y.exponent || x.significand != y.significand)) {
        // Unpacked significands are normalised, so the exponent decides first and the significand
        // matters just for equal exponents.
        const bool less = x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand);
        magnitude = less ? Order::less : Order::greater;
    }
    if (!x.negative || magnitude == Order::equal) return magnitude;
    // Reached for two negatives of different size: -3 against -2 has the greater magnitude and so
    // compares less.
    return magnitude == Order::less ? Order::greater : Order::less;
}

} // namespace lnseries
