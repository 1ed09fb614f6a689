// The fields of the 80-bit encoding, as both forms of the extended value
// read and write them: sign, 15-bit biased exponent, 64-bit significand with
// an explicit integer bit.
#pragma once

#include <bit>
#include <cstdint>

namespace lnseries::encoding {

inline constexpr int kExponentBias = 16383;
// The biased exponent of infinities and NaNs, and the mask of the field.
inline constexpr std::uint16_t kMaxBiasedExponent = 0x7FFF;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
// A subnormal value (biased exponent 0) is significand * 2^kSubnormalScale.
inline constexpr int kSubnormalScale = 1 - kExponentBias - 63;

// b with 2^b <= |v| < 2^(b+1) for a finite non-zero value. Subnormal values
// have no integer bit: their exponent comes from the highest set bit of the
// significand.
constexpr int binary_exponent(int biased_exponent, std::uint64_t significand)
{
    const int top_bit = 63 - std::countl_zero(significand);
    return biased_exponent == 0 ? kSubnormalScale + top_bit : biased_exponent - kExponentBias - (63 - top_bit);
}

// |v| of a 32-bit integer, -2^31 included.
constexpr std::uint64_t magnitude(std::int32_t v)
{
    return v < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) : static_cast<std::uint64_t>(v);
}

} // namespace lnseries::encoding
