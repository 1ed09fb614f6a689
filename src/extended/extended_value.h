// The interface that both implementations of the extended value offer, the
// x87 one and the software one (extended.h says what each member means), as
// a concept: each is checked against it where it is built, and code that
// must build with either, such as the fuzz targets, asks for no more than
// this.
#pragma once

#include <concepts>
#include <cstdint>

namespace lnseries {

template <class E>
concept ExtendedValue = std::semiregular<E> &&
    requires(E a, E b, double d, std::int32_t i, bool negative, std::uint16_t biased_exponent,
             std::uint64_t significand) {
        { E::from_double(d) } -> std::same_as<E>;
        { E::from_int32(i) } -> std::same_as<E>;
        { E::from_parts(negative, biased_exponent, significand) } -> std::same_as<E>;
        { a.sign_bit() } -> std::same_as<bool>;
        { a.biased_exponent() } -> std::same_as<std::uint16_t>;
        { a.significand() } -> std::same_as<std::uint64_t>;
        { a.store() } -> std::same_as<double>;
        { a.is_zero() } -> std::same_as<bool>;
        { a.is_inf() } -> std::same_as<bool>;
        { a.is_nan() } -> std::same_as<bool>;
        { a.binary_exponent() } -> std::same_as<int>;
        { a.round_to_uint64() } -> std::same_as<std::uint64_t>;
        { a + b } -> std::same_as<E>;
        { a - b } -> std::same_as<E>;
        { a * b } -> std::same_as<E>;
        { a / b } -> std::same_as<E>;
        { -a } -> std::same_as<E>;
        { a.abs() } -> std::same_as<E>;
        { a == b } -> std::same_as<bool>;
        { a < b } -> std::same_as<bool>;
        { a > b } -> std::same_as<bool>;
        { a <= b } -> std::same_as<bool>;
        { a >= b } -> std::same_as<bool>;
        { ln2_times_log2(a) } -> std::same_as<E>;
    };

} // namespace lnseries
