// Raw bits of extended values for the tests of the extended forms, and the
// neighbours of a value, so that two results can be compared in units of
// the last place; the encoding of a binary64 value, to compare stored
// results bit for bit.
#pragma once

#include <bit>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

namespace lnseries::test {

inline std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

struct Bits {
    bool negative;
    std::uint16_t exponent;
    std::uint64_t significand;

    friend bool operator==(const Bits&, const Bits&) = default;
};

template <class E> Bits bits_of(const E& v) { return {v.sign_bit(), v.biased_exponent(), v.significand()}; }

inline std::string text(const Bits& b)
{
    std::ostringstream out;
    out << (b.negative ? '-' : '+') << std::hex << std::setfill('0') << std::setw(4) << b.exponent << ':'
        << std::setw(16) << b.significand;
    return out.str();
}

// The next finite value above |b| (b finite, canonical), with the carry
// from the largest subnormal into the normal range and into the exponent.
inline Bits next_magnitude(const Bits& b)
{
    if (b.significand == ~std::uint64_t{0}) {
        return {false, static_cast<std::uint16_t>(b.exponent + 1), std::uint64_t{1} << 63};
    }
    const std::uint64_t sig = b.significand + 1;
    const bool into_normal = b.exponent == 0 && (sig >> 63);
    return {false, into_normal ? std::uint16_t{1} : b.exponent, sig};
}

inline Bits magnitude(const Bits& b) { return {false, b.exponent, b.significand}; }

// Same sign and adjacent magnitudes.
inline bool one_unit_apart(const Bits& a, const Bits& b)
{
    return a.negative == b.negative &&
           (next_magnitude(magnitude(a)) == magnitude(b) || next_magnitude(magnitude(b)) == magnitude(a));
}

} // namespace lnseries::test
