// The extended value on an x87 unit: GCC's and Clang's long double on x86 is
// the 80-bit format, and the numeric environment has set the unit to 64-bit
// precision with rounding to nearest, so every long double operation below
// rounds exactly as the program needs.
#pragma once

#include "extended/encoding.h"
#include "extended/processor.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the hardware extended form needs the x87 80-bit long double");

// store() must give a binary64 value that stays one: where double arithmetic
// would also run on the x87 (32-bit x86 without -msse2 -mfpmath=sse), a
// double could be held at extended precision and its rounding skipped.
static_assert(lnseries::processor::kBinary64Arithmetic, "binary64 values must be evaluated as binary64");

namespace lnseries {

class Extended {
public:
    constexpr Extended() = default;

    static Extended from_double(double v) { return Extended(static_cast<long double>(v)); }
    static Extended from_int32(std::int32_t v) { return Extended(static_cast<long double>(v)); }
    static Extended from_parts(bool negative, std::uint16_t biased_exponent,
                               std::uint64_t significand)
    {
        unsigned char bytes[sizeof(long double)] = {};
        std::uint16_t top = static_cast<std::uint16_t>((negative ? 0x8000U : 0U) |
                                                       (biased_exponent & encoding::kMaxBiasedExponent));
        std::memcpy(bytes, &significand, 8);
        std::memcpy(bytes + 8, &top, 2);
        long double v;
        std::memcpy(&v, bytes, sizeof v);
        return Extended(v);
    }

    bool sign_bit() const { return std::signbit(v_); }
    std::uint16_t biased_exponent() const { return static_cast<std::uint16_t>(top() & encoding::kMaxBiasedExponent); }
    std::uint64_t significand() const
    {
        std::uint64_t sig;
        std::memcpy(&sig, &v_, 8);
        return sig;
    }

    double store() const { return static_cast<double>(v_); }

    bool is_zero() const { return v_ == 0.0L; }
    bool is_inf() const { return std::isinf(v_); }
    bool is_nan() const { return std::isnan(v_); }

    int binary_exponent() const { return encoding::binary_exponent(biased_exponent(), significand()); }

    std::uint64_t round_to_uint64() const
    {
        return static_cast<std::uint64_t>(std::nearbyint(v_));
    }

    friend Extended operator+(Extended a, Extended b) { return Extended(a.v_ + b.v_); }
    friend Extended operator-(Extended a, Extended b) { return Extended(a.v_ - b.v_); }
    friend Extended operator*(Extended a, Extended b) { return Extended(a.v_ * b.v_); }
    friend Extended operator/(Extended a, Extended b) { return Extended(a.v_ / b.v_); }
    Extended operator-() const { return Extended(-v_); }
    Extended abs() const { return Extended(std::fabs(v_)); }

    friend bool operator==(Extended a, Extended b) { return a.v_ == b.v_; }
    friend bool operator<(Extended a, Extended b) { return a.v_ < b.v_; }
    friend bool operator>(Extended a, Extended b) { return a.v_ > b.v_; }
    friend bool operator<=(Extended a, Extended b) { return a.v_ <= b.v_; }
    friend bool operator>=(Extended a, Extended b) { return a.v_ >= b.v_; }

    // fyl2x computes ST(1) * log2(ST(0)); fldln2 supplies ln 2 rounded to
    // nearest under the unit's rounding control.
    friend Extended ln2_times_log2(Extended v)
    {
        long double r;
        asm("fldln2\n\tfxch %%st(1)\n\tfyl2x" : "=t"(r) : "0"(v.v_));
        return Extended(r);
    }

private:
    explicit Extended(long double v) : v_(v) {}

    std::uint16_t top() const
    {
        std::uint16_t t;
        std::memcpy(&t, reinterpret_cast<const unsigned char*>(&v_) + 8, 2);
        return t;
    }

    long double v_ = 0.0L;
};

} // namespace lnseries
