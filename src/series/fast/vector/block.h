// A block: Target::kBlockSize successive terms that the vector loops form,
// test and add at once, in the lanes of a target (avx2_fma_lanes.h for
// one). Each target sets its block's size: four terms in one AVX2 register
// or in two of SIMD128, eight in one AVX-512 register.
#pragma once

#include <cstdint>

namespace lnseries::fast::vector {
// Each file that builds vector loops gets its own copy, built for its own
// processor options.
namespace {

// A block's size, as the kernel needs it: even, so that every lane's 2^63
// (see BlockSum::steps_of) cancels modulo 2^64 in a block.
template <class Target>
constexpr int block_size()
{
    static_assert(Target::kBlockSize % 2 == 0);
    return Target::kBlockSize;
}

// A block's successive terms: their stored powers, their indices (exact in
// binary64) and the binary64 quotients of the two.
template <class Target>
struct Block {
    typename Target::Doubles powers;
    typename Target::Doubles divisors;
    typename Target::Doubles quotients;
};

// The same, lane by lane, for the single steps.
template <class Target>
struct BlockArrays {
    alignas(64) double power[block_size<Target>()];
    alignas(64) double divisor[block_size<Target>()];
    alignas(64) double quotient[block_size<Target>()];

    explicit BlockArrays(const Block<Target>& b)
    {
        Target::store(power, b.powers);
        Target::store(divisor, b.divisors);
        Target::store(quotient, b.quotients);
    }
};

// A block and its last power.
template <class Target>
struct BlockWithLast {
    Block<Target> block;
    double last;
};

// The divisors of the block of the indices from first on.
template <class Target>
typename Target::Doubles divisors_from(double first)
{
    return Target::add(Target::splat(first), Target::lane_indices());
}

template <class Target>
typename Target::Doubles next_divisors(const Block<Target>& b)
{
    return Target::add(b.divisors, Target::splat(block_size<Target>()));
}

template <class Target>
typename Target::Doubles divisors_before(const Block<Target>& b)
{
    return Target::sub(b.divisors, Target::splat(block_size<Target>()));
}

template <class Target>
typename Target::Doubles quotients_of(const Block<Target>& b)
{
    return Target::div(b.powers, b.divisors);
}

} // namespace
} // namespace lnseries::fast::vector
