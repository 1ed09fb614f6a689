// The running sum of the fast loops, and their tolerance test.
//
// While the sum s stays in one binade [2^b, 2^(b+1)) (in magnitude), the
// program's sum round53(round64(q + s)) moves s by a whole number m of its
// units in the last place u = 2^(b-52), and for a small term m is the
// binary64 quotient d, counted in units u and rounded to an integer: the
// extended term q is within u * 2^-20 of d, the 64-bit rounding of q + s
// (grid u * 2^-11) moves it by at most u * 2^-12, so unless d / u is within
// 2^-10 of a half-integer both roundings end on s + m * u. Away from that,
// at the edges of the binade and for large terms, the extended step decides.
#pragma once

#include "series/series_steps.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace lnseries::fast {

class RunningSum {
public:
    explicit RunningSum(double s) { settle(s); }

    double value() const { return std::bit_cast<double>(bits_); }

    // sum := a / k + sum as the program forms it, where d is the binary64
    // quotient a / k. True when the sum changed.
    bool add(double d, double a, std::int32_t k)
    {
        const double t = d * units_; // exact: a scaling by a power of two
        const double m = (t + kRoundingShift) - kRoundingShift; // nearest integer
        if (in_binade_ && std::fabs(t) < kLargestUnits && std::fabs(t - m) < kFarFromTie) [[likely]] {
            const auto step = static_cast<std::int64_t>(m) * direction_;
            const std::uint64_t next = bits_ + static_cast<std::uint64_t>(step);
            // Same sign and exponent, and not the binade's lowest value 2^b
            // (below which the exact sum could lie, on a finer grid).
            if (((next ^ bits_) >> 52) == 0 && (next & kSignificandMask) != 0) [[likely]] {
                bits_ = next;
                return step != 0;
            }
        }
        return add_exactly(step::term(a, k));
    }

private:
    // |d| < 2^32 u keeps the error of d against the extended term below
    // u * 2^-20, given u >= 2^-951 (a sum of at least 2^-899).
    static constexpr double kLargestUnits = 0x1p32;
    static constexpr double kFarFromTie = 0.5 - 0x1p-10;
    static constexpr int kLowestExponentField = 1023 - 899;
    // Adding and subtracting 1.5 * 2^52 rounds |t| < 2^51 to an integer.
    static constexpr double kRoundingShift = 0x1.8p52;
    static constexpr std::uint64_t kSignificandMask = 0x000FFFFFFFFFFFFF;

    bool add_exactly(Extended term)
    {
        const std::uint64_t before = bits_;
        settle(step::add_term(term, value()));
        return bits_ != before;
    }

    void settle(double s)
    {
        bits_ = std::bit_cast<std::uint64_t>(s);
        const int field = static_cast<int>((bits_ >> 52) & 0x7FF);
        in_binade_ = field >= kLowestExponentField && field < 0x7FF;
        // 1 / u = 2^(1075 - field), whose biased exponent is 2098 - field.
        units_ = in_binade_ ? std::bit_cast<double>(std::uint64_t(2098 - field) << 52) : 0.0;
        direction_ = std::signbit(s) ? -1 : 1;
    }

    std::uint64_t bits_ = 0;
    double units_ = 0.0;
    std::int64_t direction_ = 1;
    bool in_binade_ = false;
};

// |a / k| > e, decided by the binary64 quotient d = a / k unless |d| == e.
// Both roundings are monotone and e is a binary64 value, so |d| < e gives an
// extended term of at most e; and |d| > e gives one above e, since a term
// rounding to e in 64 bits is within 2^-11 binary64 units of e and would
// have given d == e.
inline bool term_exceeds(double d, double a, std::int32_t k, double e)
{
    const double size = std::fabs(d);
    if (size != e) [[likely]] return size > e;
    return step::exceeds(step::term(a, k), e);
}

} // namespace lnseries::fast
