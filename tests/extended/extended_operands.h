// Operands for the tests of the extended forms: random 80-bit values from
// every binade, with significands shaped to hit rounding ties and carries,
// and operand pairs whose results land near the ends of the ranges.
#pragma once

#include "extended/extended_bits.h"

#include <cstdint>
#include <random>

namespace lnseries::test {

class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t bits() { return rng_(); }
    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

    // Uniform bits, runs of ones and zeros, or a few bits next to a power
    // of two: the shapes that put exact results on or next to a tie.
    std::uint64_t significand_bits()
    {
        switch (below(4)) {
        case 0:
            return bits();
        case 1: {
            const int a = below(64), b = below(64);
            const std::uint64_t run = (~std::uint64_t{0} << a) ^ (~std::uint64_t{0} << b);
            return below(2) ? run : ~run;
        }
        case 2:
            return (std::uint64_t{1} << below(64)) | (std::uint64_t{1} << below(64));
        default:
            return ~((std::uint64_t{1} << below(64)) | (std::uint64_t{1} << below(64)));
        }
    }

    // A finite canonical value with the given biased exponent (0: subnormal).
    Bits finite(std::uint16_t exponent)
    {
        const bool negative = below(2);
        std::uint64_t sig = significand_bits();
        if (exponent == 0) {
            sig = (sig >> 1) >> below(64);
        } else {
            sig |= std::uint64_t{1} << 63;
        }
        return {negative, exponent, sig};
    }

    // Any finite value; one in 64 is zero, one in 16 subnormal.
    Bits any_finite()
    {
        const int pick = below(64);
        if (pick == 0) return {below(2) == 1, 0, 0};
        if (pick < 5) return finite(0);
        return finite(static_cast<std::uint16_t>(1 + below(0x7FFE)));
    }

    // A second operand whose exponent puts a sum, product or quotient with
    // `first` anywhere, from the subnormal range to overflow, half the time;
    // any value otherwise.
    Bits partner(const Bits& first, char op)
    {
        if (below(2)) return any_finite();
        const int e = first.exponent;
        int target;
        if (op == '+' || op == '-') {
            target = e + below(141) - 70;
        } else {
            // A result exponent anywhere in [-16510, 16400], biased.
            const int result = below(32911) - 16510 + 16383;
            target = op == '*' ? result - e + 16383 : e - result + 16383;
        }
        if (target < 0) target = 0;
        if (target > 0x7FFE) target = 0x7FFE;
        return finite(static_cast<std::uint16_t>(target));
    }

private:
    std::mt19937_64 rng_;
};

} // namespace lnseries::test
