// The extended value in software, for processors without an x87 unit: the
// same 80-bit encoding (sign, 15-bit biased exponent, 64-bit significand with
// an explicit integer bit) and the same results, bit for bit, as the x87 unit
// under the program's numeric environment. Every operation rounds its exact
// result once, to nearest with ties to even, in round_and_pack; store()
// rounds once more, in the one binary64 rounding. Subnormal values (biased
// exponent 0) and infinities behave as on the x87 unit; an operation without
// a meaningful result gives the x87 default NaN (sign set, significand
// 0xC000000000000000), and a NaN operand is passed on quieted.
//
// Encodings the x87 unit does not support (a biased exponent above 0 without
// the integer bit) are taken as invalid operands and give the default NaN.
//
// Built on every processor so that it can be compared with the hardware on
// x86; it becomes the program's Extended with LNSERIES_SOFT_EXTENDED.
#pragma once

#include "extended/encoding.h"

#include <bit>
#include <cstdint>

namespace lnseries {

class SoftExtended {
public:
    constexpr SoftExtended() = default;

    // Exact widenings, inline: the series loops widen every operand.
    static SoftExtended from_double(double v)
    {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        const bool negative = bits >> 63;
        const int biased = static_cast<int>(bits >> 52) & 0x7FF;
        const std::uint64_t mant = bits & ((std::uint64_t{1} << 52) - 1);
        if (biased != 0 && biased != 0x7FF) {
            return {negative, static_cast<std::uint16_t>(biased - 1023 + encoding::kExponentBias),
                    encoding::kIntegerBit | mant << 11};
        }
        if (biased == 0x7FF) {
            // A signalling NaN arrives quieted, as the x87 load gives it.
            return {negative, encoding::kMaxBiasedExponent,
                    encoding::kIntegerBit | (mant == 0 ? 0 : encoding::kQuietBit | mant << 11)};
        }
        return mant == 0 ? SoftExtended(negative, 0, 0) : from_magnitude(negative, -1074 + 63, mant);
    }
    static SoftExtended from_int32(std::int32_t v)
    {
        if (v == 0) return {};
        return from_magnitude(v < 0, 63, encoding::magnitude(v));
    }
    static constexpr SoftExtended from_parts(bool negative, std::uint16_t biased_exponent,
                                             std::uint64_t significand)
    {
        return SoftExtended(negative, static_cast<std::uint16_t>(biased_exponent & encoding::kMaxBiasedExponent),
                            significand);
    }

    bool sign_bit() const { return negative_; }
    std::uint16_t biased_exponent() const { return exponent_; }
    std::uint64_t significand() const { return significand_; }

    double store() const;

    bool is_zero() const { return exponent_ == 0 && significand_ == 0; }
    bool is_inf() const { return exponent_ == encoding::kMaxBiasedExponent && significand_ == encoding::kIntegerBit; }
    bool is_nan() const { return exponent_ == encoding::kMaxBiasedExponent && significand_ != encoding::kIntegerBit; }

    int binary_exponent() const { return encoding::binary_exponent(exponent_, significand_); }

    std::uint64_t round_to_uint64() const;

    friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return sum(a, b, false); }
    friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return sum(a, b, true); }
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    SoftExtended operator-() const { return SoftExtended(!negative_, exponent_, significand_); }
    SoftExtended abs() const { return SoftExtended(false, exponent_, significand_); }

    friend bool operator==(SoftExtended a, SoftExtended b) { return compare(a, b) == Order::equal; }
    friend bool operator<(SoftExtended a, SoftExtended b) { return compare(a, b) == Order::less; }
    friend bool operator>(SoftExtended a, SoftExtended b) { return compare(a, b) == Order::greater; }
    friend bool operator<=(SoftExtended a, SoftExtended b)
    {
        const Order o = compare(a, b);
        return o == Order::less || o == Order::equal;
    }
    friend bool operator>=(SoftExtended a, SoftExtended b)
    {
        const Order o = compare(a, b);
        return o == Order::greater || o == Order::equal;
    }

    // ln 2, rounded to a 64-bit significand, times log2 v, within one unit in
    // the last place: worked out to about 118 bits and rounded once, so it is
    // correctly rounded unless the exact product lies within about 2^-54
    // units of half-way between two values. The x87 unit is not always
    // correctly rounded: the forms differ here by one unit now and then.
    friend SoftExtended ln2_times_log2(SoftExtended v);

private:
    enum class Order { less, equal, greater, unordered };

    constexpr SoftExtended(bool negative, std::uint16_t exponent, std::uint64_t significand)
        : negative_(negative), exponent_(exponent), significand_(significand)
    {
    }

    // sig * 2^(exponent - 63) for a non-zero sig, normalised; in range.
    static constexpr SoftExtended from_magnitude(bool negative, int exponent, std::uint64_t sig)
    {
        const int shift = std::countl_zero(sig);
        return {negative, static_cast<std::uint16_t>(exponent - shift + encoding::kExponentBias), sig << shift};
    }

    static SoftExtended sum(SoftExtended a, SoftExtended b, bool subtract);
    static Order compare(SoftExtended a, SoftExtended b);

    bool negative_ = false;
    std::uint16_t exponent_ = 0;
    std::uint64_t significand_ = 0;
};

SoftExtended ln2_times_log2(SoftExtended v);

#if defined(LNSERIES_SOFT_EXTENDED)
using Extended = SoftExtended;
#endif

} // namespace lnseries
