// A block: kBlockSize successive terms that the vector loops form, test and
// add at once, in the lanes of a target (avx2_fma_lanes.h for one). The
// block's size is the kernel's, not the target's: a target whose registers
// hold fewer binary64 lanes holds a block in more than one of them.
#pragma once

namespace lnseries::fast::vector {
// Each file that builds vector loops gets its own copy, built for its own
// processor options.
namespace {

constexpr int kBlockSize = 4;
// Every lane's 2^63 (see BlockSum::steps_of) cancels modulo 2^64 in a block.
static_assert(kBlockSize % 2 == 0);

// kBlockSize successive terms: their stored powers, their indices (exact in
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
    alignas(32) double power[kBlockSize];
    alignas(32) double divisor[kBlockSize];
    alignas(32) double quotient[kBlockSize];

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
    return Target::add(b.divisors, Target::splat(kBlockSize));
}

template <class Target>
typename Target::Doubles divisors_before(const Block<Target>& b)
{
    return Target::sub(b.divisors, Target::splat(kBlockSize));
}

template <class Target>
typename Target::Doubles quotients_of(const Block<Target>& b)
{
    return Target::div(b.powers, b.divisors);
}

} // namespace
} // namespace lnseries::fast::vector
