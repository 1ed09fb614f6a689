// Each lane operation of a target, and the scalar operation it stands for,
// on the lanes of its block: written once here, instantiated for each target
// by its file (lane_operations_avx2_fma.cpp, lane_operations_simd128.cpp)
// as its entry (target_under_test), built for the target's instructions as
// the loops are, and compared bit for bit by lane_operations_test.cpp. The scalar side is what
// the one-term steps do: C++ arithmetic, the target's Product, RunningSum's
// shift and rounding, the chain's multiplications.
//
// Included by a target's file after its standard headers (the code here is
// built for the target's instructions there).
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "series/fast/running_sum.h"
#include "series/fast/vector/lane_targets.h"

namespace lnseries::test {

namespace lane_detail {

template <class Vector>
std::array<std::uint64_t, kLanes> lanes_of(Vector v)
{
    constexpr int kBlock = sizeof(Vector) / sizeof(std::uint64_t);
    static_assert(sizeof(Vector) == kBlock * sizeof(std::uint64_t) && kBlock <= kLanes);
    const auto block = std::bit_cast<std::array<std::uint64_t, kBlock>>(v);
    std::array<std::uint64_t, kLanes> lanes{};
    for (int j = 0; j < kBlock; ++j) lanes[j] = block[j];
    return lanes;
}

// A mask's lanes, all ones where it is set: a mask register's bits, or the
// lanes of a vector mask.
template <class Mask>
std::array<std::uint64_t, kLanes> mask_lanes(Mask m)
{
    if constexpr (std::is_integral_v<Mask>) {
        std::array<std::uint64_t, kLanes> lanes{};
        for (int j = 0; j < kLanes; ++j) lanes[j] = (m >> j & 1) ? ~std::uint64_t{0} : 0;
        return lanes;
    } else {
        return lanes_of(m);
    }
}

inline std::uint64_t bits_of(double v) { return std::bit_cast<std::uint64_t>(v); }
inline std::uint64_t mask(bool holds) { return holds ? ~std::uint64_t{0} : 0; }

} // namespace lane_detail

// The target T's operation op on in.
template <class T>
LaneOutputs lane_operation(LaneOp op, const LaneInputs& in)
{
    using lane_detail::lanes_of;
    using D = typename T::Doubles;
    constexpr int kBlock = T::kBlockSize;
    alignas(64) std::uint64_t bits0[kBlock], bits1[kBlock];
    alignas(64) double doubles_in[6][kBlock];
    for (int j = 0; j < kBlock; ++j) {
        bits0[j] = in.bits[0][j], bits1[j] = in.bits[1][j];
        for (int i = 0; i < 6; ++i) doubles_in[i][j] = in.v[i][j];
    }
    const auto v = [&](int i) { return T::load(doubles_in[i]); };
    const auto b = [&](int i) { return T::load_bits(i == 0 ? bits0 : bits1); };
    // The masks of the integer lanes' all-ones lanes.
    const auto m = [&](int i) { return T::equal_bits(b(i), T::splat_bits(~std::uint64_t{0})); };
    const auto doubles = [](D d) {
        alignas(64) std::array<double, kBlock> stored;
        T::store(stored.data(), d);
        return LaneOutputs{lanes_of(stored), 0};
    };
    const auto integers = [](typename T::Bits i) { return LaneOutputs{lanes_of(i), 0}; };
    const auto mask = [](typename T::Mask i) { return LaneOutputs{lane_detail::mask_lanes(i), 0}; };
    const auto number = [](std::uint64_t n) { return LaneOutputs{{}, n}; };
    switch (op) {
    case LaneOp::splat: return doubles(T::splat(in.number));
    case LaneOp::splat_bits: return integers(T::splat_bits(in.bits[0][0]));
    case LaneOp::lane_indices: return doubles(T::lane_indices());
    case LaneOp::load_and_store: return doubles(v(0));
    case LaneOp::first_lane: return number(lane_detail::bits_of(T::first_lane(v(0))));
    case LaneOp::load_bits: return integers(b(0));
    case LaneOp::add: return doubles(T::add(v(0), v(1)));
    case LaneOp::sub: return doubles(T::sub(v(0), v(1)));
    case LaneOp::mul: return doubles(T::mul(v(0), v(1)));
    case LaneOp::div: return doubles(T::div(v(0), v(1)));
    case LaneOp::max: return doubles(T::max(v(0), v(1)));
    case LaneOp::abs_lanes: return doubles(T::abs_lanes(v(0)));
    case LaneOp::nearest_integer: return doubles(T::nearest_integer(v(0)));
    case LaneOp::binade: return doubles(T::binade(v(0)));
    case LaneOp::product_error: return doubles(T::product_error(v(0), v(1), v(2)));
    case LaneOp::margin: return doubles(T::margin(v(0), in.number));
    case LaneOp::scaled_plus: return doubles(T::scaled_plus(v(0), v(1), v(2)));
    case LaneOp::scaled_distance: return doubles(T::scaled_distance(v(0), v(1), v(2), v(3), v(4), v(5)));
    case LaneOp::less: return mask(T::less(v(0), v(1)));
    case LaneOp::greater: return mask(T::greater(v(0), v(1)));
    case LaneOp::not_greater: return mask(T::not_greater(v(0), v(1)));
    case LaneOp::nonzero: return mask(T::nonzero(v(0)));
    case LaneOp::both: return mask(T::both(m(0), m(1)));
    case LaneOp::either: return mask(T::either(m(0), m(1)));
    case LaneOp::all_lanes: return number(T::all_lanes(m(0)));
    case LaneOp::sum_of_whole: return number(lane_detail::bits_of(T::sum_of_whole(v(0))));
    case LaneOp::bits_of: return integers(T::bits_of(v(0)));
    case LaneOp::add_bits: return integers(T::add_bits(b(0), b(1)));
    case LaneOp::sub_bits: return integers(T::sub_bits(b(0), b(1)));
    case LaneOp::and_bits: return integers(T::and_bits(b(0), b(1)));
    case LaneOp::zero_bits: return integers(T::zero_bits());
    case LaneOp::greater_bits: return mask(T::greater_bits(b(0), b(1)));
    case LaneOp::equal_bits: return mask(T::equal_bits(b(0), b(1)));
    case LaneOp::no_lane: return number(T::no_lane(m(0)));
    case LaneOp::lane_sum: return number(T::lane_sum(b(0)));
    case LaneOp::chain_steps: {
        typename T::Chain::Last last = T::Chain::hold(in.v[0][0]);
        LaneOutputs out = doubles(T::Chain::steps(last, in.number));
        out.number = lane_detail::bits_of(T::Chain::value(last));
        return out;
    }
    }
    return {};
}

// The scalar operation that T's operation op stands for, on each lane of in.
template <class T>
LaneOutputs scalar_operation(LaneOp op, const LaneInputs& in)
{
    using lane_detail::bits_of;
    using lane_detail::mask;
    using Product = typename T::Product;
    using fast::RunningSum;
    constexpr int kBlock = T::kBlockSize;
    constexpr std::uint64_t kSet = ~std::uint64_t{0};
    LaneOutputs out;
    const auto& v = in.v;
    const auto& i = in.bits;
    // The operations whose result is one number.
    switch (op) {
    case LaneOp::first_lane: out.number = bits_of(v[0][0]); return out;
    case LaneOp::all_lanes:
    case LaneOp::no_lane: {
        bool all = true, none = true;
        for (int j = 0; j < kBlock; ++j) (i[0][j] == kSet ? none : all) = false;
        out.number = op == LaneOp::all_lanes ? all : none;
        return out;
    }
    // Whole numbers: the order of the additions does not matter.
    case LaneOp::sum_of_whole: {
        double sum = 0.0;
        for (int j = 0; j < kBlock; ++j) sum += v[0][j];
        out.number = bits_of(sum);
        return out;
    }
    case LaneOp::lane_sum:
        for (int j = 0; j < kBlock; ++j) out.number += i[0][j];
        return out;
    case LaneOp::chain_steps: {
        double power = v[0][0];
        for (int j = 0; j < kBlock; ++j, power *= in.number) out.lanes[j] = bits_of(power);
        out.number = bits_of(power);
        return out;
    }
    default: break;
    }
    for (int j = 0; j < kBlock; ++j) {
        const double a = v[0][j], b = v[1][j];
        const std::uint64_t p = i[0][j], q = i[1][j];
        std::uint64_t& lane = out.lanes[j];
        switch (op) {
        case LaneOp::splat: lane = bits_of(in.number); break;
        case LaneOp::splat_bits: lane = i[0][0]; break;
        case LaneOp::lane_indices: lane = bits_of(static_cast<double>(j)); break;
        case LaneOp::load_and_store: lane = bits_of(a); break;
        case LaneOp::load_bits: lane = p; break;
        case LaneOp::add: lane = bits_of(a + b); break;
        case LaneOp::sub: lane = bits_of(a - b); break;
        case LaneOp::mul: lane = bits_of(a * b); break;
        case LaneOp::div: lane = bits_of(a / b); break;
        case LaneOp::max: lane = bits_of(a < b ? b : a); break;
        case LaneOp::abs_lanes: lane = bits_of(std::fabs(a)); break;
        // Ties to even, as RunningSum's shift gives for |a| < 2^51 (which
        // the test checks too): the loops' rounding mode.
        case LaneOp::nearest_integer: lane = bits_of(std::nearbyint(a)); break;
        case LaneOp::binade: lane = bits_of(a) & 0x7FF0000000000000; break;
        case LaneOp::product_error: lane = bits_of(Product(b).error(a, v[2][j])); break;
        case LaneOp::margin: lane = bits_of(Product::margin(a, in.number)); break;
        case LaneOp::scaled_plus: lane = bits_of(a * b + v[2][j]); break;
        // A target whose remainder may round refuses the term with an
        // infinite distance.
        case LaneOp::scaled_distance:
            lane = bits_of(Product::has_scaled_distance(a)
                               ? Product::scaled_distance(a, b, v[2][j], v[3][j], v[4][j], v[5][j])
                               : HUGE_VAL);
            break;
        case LaneOp::less: lane = mask(a < b); break;
        case LaneOp::greater: lane = mask(a > b); break;
        case LaneOp::not_greater: lane = mask(!(a > b)); break;
        case LaneOp::nonzero: lane = mask(a != 0.0); break;
        case LaneOp::both: lane = mask(p == kSet && q == kSet); break;
        case LaneOp::either: lane = mask(p == kSet || q == kSet); break;
        case LaneOp::bits_of: lane = bits_of(a); break;
        case LaneOp::add_bits: lane = p + q; break;
        case LaneOp::sub_bits: lane = p - q; break;
        case LaneOp::and_bits: lane = p & q; break;
        case LaneOp::zero_bits: lane = 0; break;
        case LaneOp::greater_bits: lane = mask(static_cast<std::int64_t>(p) > static_cast<std::int64_t>(q)); break;
        case LaneOp::equal_bits: lane = mask(p == q); break;
        default: break;
        }
    }
    return out;
}

// The lane tests' entry of target T, whose loops' form is named `form`.
template <class T>
constexpr TargetUnderTest target_under_test(const char* form)
{
    return {form, lane_operation<T>, scalar_operation<T>};
}

} // namespace lnseries::test
