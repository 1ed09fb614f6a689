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
// Every lane's 2^63 (see SumLanes::steps_of) cancels modulo 2^64 in a block.
static_assert(kBlockSize % 2 == 0);

// kBlockSize successive terms: their stored powers, their indices (exact in
// binary64) and the binary64 quotients of the two.
template <class L>
struct Block {
    typename L::Doubles powers;
    typename L::Doubles divisors;
    typename L::Doubles quotients;
};

// The same, lane by lane, for the single steps.
template <class L>
struct BlockLanes {
    alignas(32) double power[kBlockSize];
    alignas(32) double divisor[kBlockSize];
    alignas(32) double quotient[kBlockSize];

    explicit BlockLanes(const Block<L>& b)
    {
        L::store(power, b.powers);
        L::store(divisor, b.divisors);
        L::store(quotient, b.quotients);
    }
};

// A block and its last power.
template <class L>
struct BlockWithLast {
    Block<L> block;
    double last;
};

// The divisors of the block of the indices from first on.
template <class L>
typename L::Doubles divisors_from(double first)
{
    return L::add(L::splat(first), L::lane_indices());
}

template <class L>
typename L::Doubles next_divisors(const Block<L>& b)
{
    return L::add(b.divisors, L::splat(kBlockSize));
}

template <class L>
typename L::Doubles divisors_before(const Block<L>& b)
{
    return L::sub(b.divisors, L::splat(kBlockSize));
}

template <class L>
typename L::Doubles quotients_of(const Block<L>& b)
{
    return L::div(b.powers, b.divisors);
}

} // namespace
} // namespace lnseries::fast::vector
