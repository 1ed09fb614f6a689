// What the vector loops ask of a target, as a concept: the lane operations
// of a block (doc/fast-loops.md, "Adding a target", says what each one
// means), the scalar product its operations stand for, and its power chain.
// Each target is checked against it where it is defined, and the loops
// take only targets that satisfy it.
#pragma once

#include <concepts>
#include <cstdint>


namespace lnseries::fast::vector {
namespace {

// The running power from block to block: the last power held as Last, the
// lanes before a block's products from it, and its holder through an inner
// loop (ChainRegister).
template <class C, class Doubles>
concept PowerChain =
    std::copyable<typename C::Last> && std::constructible_from<typename C::ChainRegister, typename C::Last> &&
    requires(typename C::Last last, typename C::ChainRegister held, double a, double f) {
        { C::hold(a) } -> std::same_as<typename C::Last>;
        { C::value(last) } -> std::same_as<double>;
        { C::steps(last, f) } -> std::same_as<Doubles>;
        { held.steps(f) } -> std::same_as<Doubles>;
        { held.release() } -> std::same_as<typename C::Last>;
    };

template <class T>
concept LaneTarget =
    std::copyable<typename T::Doubles> && std::copyable<typename T::Bits> && std::copyable<typename T::Mask> &&
    std::same_as<decltype(T::kBlockSize), const int> && std::same_as<decltype(T::kVectorWidth), const int> &&
    T::kBlockSize % T::kVectorWidth == 0 && T::kBlockSize % 2 == 0 &&
    std::same_as<decltype(T::kLargestHigh), const double> && PowerChain<typename T::Chain, typename T::Doubles> &&
    std::same_as<decltype(T::Product::kSmallestExact), const double> &&
    requires(typename T::Doubles a, typename T::Doubles b, typename T::Bits i, typename T::Bits j,
             typename T::Mask m, double d, std::uint64_t u, double* lanes, const std::uint64_t* bit_lanes) {
        // Lanes in and out.
        { T::splat(d) } -> std::same_as<typename T::Doubles>;
        { T::splat_bits(u) } -> std::same_as<typename T::Bits>;
        { T::lane_indices() } -> std::same_as<typename T::Doubles>;
        { T::load(lanes) } -> std::same_as<typename T::Doubles>;
        { T::first_lane(a) } -> std::same_as<double>;
        { T::store(lanes, a) } -> std::same_as<void>;
        { T::load_bits(bit_lanes) } -> std::same_as<typename T::Bits>;
        // Binary64 arithmetic, each operation rounded once.
        { T::add(a, b) } -> std::same_as<typename T::Doubles>;
        { T::sub(a, b) } -> std::same_as<typename T::Doubles>;
        { T::mul(a, b) } -> std::same_as<typename T::Doubles>;
        { T::div(a, b) } -> std::same_as<typename T::Doubles>;
        { T::max(a, b) } -> std::same_as<typename T::Doubles>;
        { T::abs_lanes(a) } -> std::same_as<typename T::Doubles>;
        { T::nearest_integer(a) } -> std::same_as<typename T::Doubles>;
        { T::binade(a) } -> std::same_as<typename T::Doubles>;
        // Product's operations with a product rounded once, or exact.
        { T::product_error(a, b, a) } -> std::same_as<typename T::Doubles>;
        { T::margin(a, d) } -> std::same_as<typename T::Doubles>;
        { T::scaled_plus(a, b, a) } -> std::same_as<typename T::Doubles>;
        { T::scaled_distance(a, b, a, b, a, b) } -> std::same_as<typename T::Doubles>;
        // Lane masks of comparisons, and of masks.
        { T::less(a, b) } -> std::same_as<typename T::Mask>;
        { T::greater(a, b) } -> std::same_as<typename T::Mask>;
        { T::not_greater(a, b) } -> std::same_as<typename T::Mask>;
        { T::nonzero(a) } -> std::same_as<typename T::Mask>;
        { T::both(m, m) } -> std::same_as<typename T::Mask>;
        { T::either(m, m) } -> std::same_as<typename T::Mask>;
        { T::all_lanes(m) } -> std::same_as<bool>;
        { T::no_lane(m) } -> std::same_as<bool>;
        { T::sum_of_whole(a) } -> std::same_as<double>;
        // 64-bit integer lanes.
        { T::bits_of(a) } -> std::same_as<typename T::Bits>;
        { T::add_bits(i, j) } -> std::same_as<typename T::Bits>;
        { T::sub_bits(i, j) } -> std::same_as<typename T::Bits>;
        { T::and_bits(i, j) } -> std::same_as<typename T::Bits>;
        { T::zero_bits() } -> std::same_as<typename T::Bits>;
        { T::greater_bits(i, j) } -> std::same_as<typename T::Mask>;
        { T::equal_bits(i, j) } -> std::same_as<typename T::Mask>;
        { T::lane_sum(i) } -> std::same_as<std::uint64_t>;
    };

} // namespace
} // namespace lnseries::fast::vector
