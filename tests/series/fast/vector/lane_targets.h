// The targets whose lane operations the lane tests compare with the scalar
// operations (lane_operations_test.cpp): the operations by name, their
// operands and results, and one entry for each target, defined by the
// target's file, which is built for its instructions (lane_operations.h).
#pragma once

#include <array>
#include <cstdint>

#include "extended/processor.h"
#include "series/fast/vector/block.h"

namespace lnseries::test {

// The most lanes a target's block has (AVX-512's eight); a target of fewer
// takes the first of them.
constexpr int kLanes = 8;

enum class LaneOp {
    splat,
    splat_bits,
    lane_indices,
    load_and_store,
    first_lane,
    load_bits,
    add,
    sub,
    mul,
    div,
    max,
    abs_lanes,
    nearest_integer,
    binade,
    product_error,
    margin,
    scaled_plus,
    scaled_distance,
    less,
    greater,
    not_greater,
    nonzero,
    both,
    either,
    all_lanes,
    sum_of_whole,
    bits_of,
    add_bits,
    sub_bits,
    and_bits,
    zero_bits,
    greater_bits,
    equal_bits,
    no_lane,
    lane_sum,
    chain_steps,
};

// An operation's operands, lane by lane: up to six of binary64 lanes, two of
// integer lanes (for the mask operations, a lane of all ones is a lane
// whose mask is set), and a number (a splat's value, margin's per_binade, the
// chain's factor).
struct LaneInputs {
    std::array<std::array<double, kLanes>, 6> v{};
    std::array<std::array<std::uint64_t, kLanes>, 2> bits{};
    double number = 0.0;
};

// What it gives: its lanes as bits (of binary64 or integer lanes), and a
// number as bits (a lane, a sum, a truth value, the chain's last power).
struct LaneOutputs {
    std::array<std::uint64_t, kLanes> lanes{};
    std::uint64_t number = 0;

    bool operator==(const LaneOutputs&) const = default;
};


struct TargetUnderTest {
    // The name of the loops' form that runs the target: the tests run the
    // target where the table of forms says that form runs.
    const char* name;
    LaneOutputs (*lanes)(LaneOp, const LaneInputs&);
    LaneOutputs (*scalar)(LaneOp, const LaneInputs&);
};

#if defined(LNSERIES_X86)
// AVX2 and fused multiply-add (lane_operations_avx2_fma.cpp).
extern const TargetUnderTest kAvx2FmaTarget;
// AVX-512 F, DQ and VL (lane_operations_avx512.cpp).
extern const TargetUnderTest kAvx512Target;
#endif
// The SIMD128 lanes (lane_operations_simd128.cpp): WebAssembly's in the web
// build, their portable form elsewhere.
extern const TargetUnderTest kSimd128Target;

} // namespace lnseries::test
