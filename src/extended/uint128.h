// The 128-bit unsigned integer of the software extended form: the
// compiler's unsigned __int128 where it has one, otherwise (32-bit targets,
// or with LNSERIES_SOFT_PORTABLE to test this path) a pair of 64-bit
// halves with the few operations the form needs.
#pragma once

#include "extended/processor.h"

#include <cstdint>

namespace lnseries::soft {

#if defined(LNSERIES_HAVE_INT128) && !defined(LNSERIES_SOFT_PORTABLE)

using u128 = unsigned __int128;

#else

// The value is high_ * 2^64 + low_, and arithmetic wraps modulo 2^128 as the built-in type's does,
// so the code using it need not know which of the two it has.
class u128 {
public:
    constexpr u128() = default;
    constexpr u128(std::uint64_t v) : low_(v) {} // NOLINT: converts like an integer
    // Keeps the low half and drops the high one, as a narrowing integer conversion does.
    explicit constexpr operator std::uint64_t() const { return low_; }
    explicit constexpr operator bool() const { return (high_ | low_) != 0; }

    friend constexpr bool operator==(u128 a, u128 b) { return a.high_ == b.high_ && a.low_ == b.low_; }
    friend constexpr bool operator<(u128 a, u128 b) { return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_; }
    friend constexpr bool operator>(u128 a, u128 b) { return b < a; }
    friend constexpr bool operator<=(u128 a, u128 b) { return !(b < a); }
    friend constexpr bool operator>=(u128 a, u128 b) { return !(a < b); }
    constexpr bool operator!() const { return (high_ | low_) == 0; }

    friend constexpr u128 operator|(u128 a, u128 b) { return {a.high_ | b.high_, a.low_ | b.low_}; }
    friend constexpr u128 operator&(u128 a, u128 b) { return {a.high_ & b.high_, a.low_ & b.low_}; }
    friend constexpr u128 operator+(u128 a, u128 b)
    {
        // The low sum has wrapped exactly when it is below an operand: 2^64 - 1 plus 1 gives 0,
        // and the carry goes into the high half.
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
    }
    friend constexpr u128 operator-(u128 a, u128 b)
    {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
    }
    // The low 128 bits of the product.
    friend constexpr u128 operator*(u128 a, u128 b)
    {
        const u128 low = multiply_64(a.low_, b.low_);
        // high * high would only add multiples of 2^128, and the cross products count only modulo
        // 2^64, so plain 64-bit multiplications do for them.
        return {low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_};
    }
    friend constexpr u128 operator<<(u128 a, int n)
    {
        // Returned early because the last line would otherwise shift a 64-bit half by 64, which is
        // undefined. Counts of 128 and more give zero; n must not be negative.
        if (n == 0) return a;
        if (n >= 128) return {};
        if (n >= 64) return {a.low_ << (n - 64), 0};
        return {a.high_ << n | a.low_ >> (64 - n), a.low_ << n};
    }
    friend constexpr u128 operator>>(u128 a, int n)
    {
        if (n == 0) return a;
        if (n >= 128) return {};
        if (n >= 64) return {0, a.high_ >> (n - 64)};
        return {a.high_ >> n, a.low_ >> n | a.high_ << (64 - n)};
    }
    friend constexpr u128 operator/(u128 a, u128 b) { return divide(a, b, nullptr); }
    friend constexpr u128 operator%(u128 a, u128 b)
    {
        u128 r;
        divide(a, b, &r);
        return r;
    }

    constexpr u128& operator|=(u128 b) { return *this = *this | b; }
    constexpr u128& operator+=(u128 b) { return *this = *this + b; }
    constexpr u128& operator-=(u128 b) { return *this = *this - b; }
    constexpr u128& operator<<=(int n) { return *this = *this << n; }

private:
    // High half first, so {x, 0} is x * 2^64.
    constexpr u128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    static constexpr u128 multiply_64(std::uint64_t a, std::uint64_t b)
    {
        const std::uint64_t al = a & 0xFFFFFFFFU, ah = a >> 32, bl = b & 0xFFFFFFFFU, bh = b >> 32;
        const std::uint64_t ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
        // Three values below 2^32, so the sum cannot overflow; what passes 32 bits is carried into
        // the high half. For a = b = 2^64 - 1, mid is 2^32, which carries 1 and gives high 2^64 -
        // 2, low 1.
        const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFU) + (hl & 0xFFFFFFFFU);
        return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFU)};
    }

    // Restoring division, one quotient bit per step; b is not zero.
    static constexpr u128 divide(u128 a, u128 b, u128* remainder)
    {
        // Both start at zero through the member initializers. The remainder r is below b before
        // each step: 7 / 2 ends with q = 3, r = 1.
        u128 q, r;
        for (int i = 127; i >= 0; --i) {
            // The bit the shift is about to push out of r. With it set, the true remainder is at
            // least 2^128 and so above b, although the wrapped r may compare below it; the
            // subtraction modulo 2^128 still gives the right remainder.
            const bool top = r.high_ >> 63;
            r = r << 1 | (a >> i & u128{1});
            q = q << 1;
            if (top || r >= b) {
                r = r - b;
                q = q | u128{1};
            }
        }
        if (remainder) *remainder = r;
        return q;
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#endif

} // namespace lnseries::soft
