// Raw bits of extended values for the tests of the extended forms: the place
// of a value on the line of all 80-bit values, so that two results can be
// compared in units of the last place.
#pragma once

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

namespace lnseries::test {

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

// Consecutive finite values of one sign have consecutive ordinals; negative
// values get negative ordinals. For canonical encodings.
inline __int128 ordinal(const Bits& b)
{
    const __int128 magnitude =
        b.exponent == 0 ? __int128{b.significand}
                        : (__int128{b.exponent - 1} << 63) + __int128{b.significand};
    return b.negative ? -magnitude : magnitude;
}

inline __int128 ulps_apart(const Bits& a, const Bits& b)
{
    const __int128 d = ordinal(a) - ordinal(b);
    return d < 0 ? -d : d;
}

} // namespace lnseries::test
