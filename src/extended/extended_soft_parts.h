// The pieces the software extended form is built from: a value taken apart
// into class, sign, exponent and a normalised significand, and the one
// rounding that turns an exact (or sticky-marked) result back into an 80-bit
// value. Internal to src/extended/extended_soft*.cpp.
#pragma once

#include "extended/encoding.h"
#include "extended/extended_soft.h"
#include "extended/uint128.h"

#include <cstdint>

namespace lnseries::soft {

using encoding::kExponentBias;
using encoding::kIntegerBit;
using encoding::kMaxBiasedExponent;
using encoding::kQuietBit;

enum class Kind { zero, finite, infinite, nan, unsupported };

// A finite non-zero value is significand * 2^(exponent - 63), the
// significand's bit 63 set: subnormal encodings come out normalised.
struct Unpacked {
    Kind kind;
    bool negative;
    int exponent;
    std::uint64_t significand;
};

Unpacked unpack(SoftExtended v);

// The x87 default NaN, the result of an invalid operation.
SoftExtended default_nan();

SoftExtended infinity(bool negative);

// The NaN result of an operation with a NaN or unsupported operand.
SoftExtended nan_result(SoftExtended a, SoftExtended b);

// Rounds m * 2^(exponent - 127) to a 64-bit significand, to nearest with ties
// to even, with gradual underflow and overflow to infinity. m has bit 127 set
// (or is 0 for a zero); bits lost before the call must be folded into bit 0
// (a sticky bit), which stays far below the rounding position.
SoftExtended round_and_pack(bool negative, int exponent, u128 m);

inline int leading_zeros(u128 v)
{
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// v >> shift with every bit shifted out folded into bit 0.
inline u128 shift_right_sticky(u128 v, int shift)
{
    if (shift <= 0) return v;
    if (shift >= 128) return v != 0 ? 1 : 0;
    const u128 lost = v & ((u128{1} << shift) - 1);
    return (v >> shift) | (lost != 0 ? 1 : 0);
}

} // namespace lnseries::soft
