// The stored powers of the vector loops, a block at a time: the chain of
// the target gives the powers before a block's products, and one vector
// multiplication the products, which one vector test takes or sends to the
// scalar steps of PowerStep::next.
// In context: doc/fast-loops.md, "How a block goes".
#pragma once

#include <cfloat>
#include <cmath>

#include "series/fast/magnitude.h"
#include "series/fast/power_step.h"
#include "series/fast/vector/block.h"

namespace lnseries::fast::vector {
namespace {

template <class Target>
class BlockPowers {
public:
    using Doubles = typename Target::Doubles;
    using Product = typename Target::Product;
    using Last = typename Target::Chain::Last;

    explicit BlockPowers(double x) : step_(x), x_(x), factor_(-x) {}

    const PowerStep<Product>& step() const { return step_; }
    double factor() const { return factor_; }

    // The block of the indices from first on, whose first power is a.
    BlockWithLast<Target> start(double first, double a) const { return block_by_steps(divisors_from<Target>(first), a); }

    // The powers of a block as the chain gives them, before their products:
    // the power before the block in the first lane, its first three powers
    // in the others (its last is where the chain stands).
    struct Pending {
        Doubles before;
    };

    // The pending powers of the block after the one whose last power is
    // last, which moves on to this block's last power.
    Pending chain_from(Last& last) const { return Pending{Target::Chain::steps(last, factor_)}; }

    // The binary64 products of a pending block, into b.powers.
    void multiply(const Pending& p, Block<Target>& b) const { b.powers = Target::mul(p.before, Target::splat(factor_)); }

    // Claim (products_exact): in: p pending, b.powers its products (by
    // multiply). out: true only when every lane's product is the stored
    // power PowerStep::next gives, by the test of PowerStep::next on every
    // lane (exact_enough), or its form for small products (small). Either
    // test is sound for any product; small only picks the one that passes.
    bool products_exact(const Pending& p, const Block<Target>& b, bool small) const
    {
        return small ? small_exact_enough(p.before, b.powers) : exact_enough(p.before, b.powers);
    }

    // Whether the powers from last on are better served by the test for
    // small products: those within 2^60 of the smallest product that
    // exact_enough takes (powers never grow).
    static bool small_from(Last last) { return !(magnitude(Target::Chain::value(last)) >= kSmallPowers); }

    // The block neither test took, one power at a time, and its last power.
    BlockWithLast<Target> powers_by_steps(const Pending& p, const Block<Target>& b) const
    {
        return powers_by_steps_cold(x_, Target::first_lane(p.before), Target::first_lane(b.divisors));
    }

private:
    static constexpr double kPerBinade = PowerStep<Product>::kMarginPerBinade;
    static constexpr double kSmallPowers = Product::kSmallestExact * 0x1p60;
    static constexpr double kSmallScale = PowerStep<Product>::kSmallScale;
    static constexpr double kLowestBinade = PowerStep<Product>::kLowestBinade;
    // The margins are formed from normal numbers only (subnormal operands
    // are slow on many processors).
    static_assert(Product::kSmallestExact * kPerBinade >= DBL_MIN);
    static_assert(kLowestBinade * (kPerBinade * kSmallScale) >= DBL_MIN);
    // The scaled products of the small test stay far from overflow (|a| <= 1).
    static_assert(kSmallPowers * kSmallScale < 1.0);

    // The test of PowerStep::next: each error, from one fused operation,
    // below the margin of the product's binade.
    bool exact_enough(Doubles before, Doubles products) const
    {
        const Doubles error = Target::product_error(before, Target::splat(factor_), products);
        const Doubles margin = Target::margin(Target::binade(products), kPerBinade);
        return Target::all_lanes(Target::less(Target::abs_lanes(error), margin));
    }

    // Claim (small_exact_enough): the same test for the small products it
    // leaves out, down to the subnormal ones and zero, with the errors
    // scaled by 2^100.
    // in: |a| <= 1 for each power a before a product p.
    // out: true only when each p is the stored power.
    // Why: a * 2^100 and p * 2^100 are exact (scalings up by a power of
    // two), so the error operation gives (P - p) * 2^100 rounded once: off
    // by at most 2^-53 of itself, or by 2^-1075 where it is subnormal, far
    // below the 2^-12 ulp(p) * 2^100 >= 2^-986 that the margin leaves room
    // for. For a normal p the margin is that of PowerStep, scaled. Below
    // 2^-1021 the binary64 values are 2^-1074 apart on both sides of
    // 2^-1022 (the lowest binade and the subnormal numbers alike), and the
    // 64-bit rounding of a P there has a grid of 2^-1086 or finer: a P
    // within (1/2 - 2^-11) * 2^-1074 of p stays that far from the midpoints
    // on either side of p, more than their 2^-12 * 2^-1074, so both
    // roundings give p. A subnormal p or a zero (binade 0) thus takes the
    // margin of the lowest binade, 2^-1022 * kPerBinade: a P below it rounds
    // to the zero of its own sign, which is the sign of p. The margin is
    // formed exactly: a power of two times kPerBinade.
    bool small_exact_enough(Doubles before, Doubles products) const
    {
        const Doubles scale = Target::splat(kSmallScale);
        const Doubles error = Target::product_error(Target::mul(before, scale), Target::splat(factor_), Target::mul(products, scale));
        const Doubles margin =
            Target::mul(Target::max(Target::binade(products), Target::splat(kLowestBinade)), Target::splat(kPerBinade * kSmallScale));
        return Target::all_lanes(Target::less(Target::abs_lanes(error), margin));
    }

    // powers_by_steps's block from the power before it. With x alone (a
    // BlockPowers of its own), so that the loop's stays in its registers.
    [[gnu::noinline, gnu::cold]] static BlockWithLast<Target> powers_by_steps_cold(double x, double before, double first)
    {
        const BlockPowers powers(x);
        return powers.block_by_steps(divisors_from<Target>(first), powers.step_.next(before));
    }

    [[gnu::noinline]] BlockWithLast<Target> block_by_steps(Doubles divisors, double a) const
    {
        constexpr int kBlockSize = block_size<Target>();
        alignas(64) double lanes[kBlockSize] = {a};
        for (int j = 1; j < kBlockSize; ++j) lanes[j] = step_.next(lanes[j - 1]);
        const Doubles powers = Target::load(lanes);
        return BlockWithLast<Target>{Block<Target>{powers, divisors, Target::div(powers, divisors)},
                                     lanes[kBlockSize - 1]};
    }

    PowerStep<Product> step_;
    double x_;
    double factor_;
};

} // namespace
} // namespace lnseries::fast::vector
