// Every lane operation of every target against the scalar operation it
// stands for (lane_operations.h), bit for bit, on a table of edge inputs:
// zeros of both signs, subnormals, the smallest exact products of both
// Products (2^-960, 2^-900), the ties of the 512ths of the fixed-point sum,
// magnitudes about 2^41, 2^51 and 2^52, and powers of two with their
// neighbours. Each input comes in every lane of a block.
#include "series/fast/vector/lane_targets.h"

#include "series/dispatch.h"
#include "series/fast/running_sum.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lnseries::test {
namespace {

using fast::RunningSum;

double below(double v) { return std::nextafter(v, -HUGE_VAL); }
double above(double v) { return std::nextafter(v, HUGE_VAL); }

// The edge inputs, positive; each is taken with both signs.
std::vector<double> edge_magnitudes()
{
    std::vector<double> edges = {
        0.0,
        0x1p-1074, 0x1.8p-1073, 0x0.fffffffffffffp-1022, 0x0.8p-1022, // subnormal
        0x1p-1022, above(0x1p-1022),                                    // the lowest binade
        0x1p-986,  0x1p-960, below(0x1p-960), above(0x1p-960),          // FusedProduct::kSmallestExact
        0x1p-900,  below(0x1p-900), above(0x1p-900), 0x1p-899,          // SplitProduct::kSmallestExact
        1e-300,    0x1p-100, 0x1.5555555555555p-30, 1e-7, 0x1p-9, 0x1p-10,
        0.5,       below(0.5), above(0.5), 0.75, 1.0, below(1.0), 2.0, below(2.0), 3.0,
        1024.0,    below(2048.0), 2048.0, 0x1.ffffffffff8p40,
        0x1p40,    below(0x1p41), 0x1p41, above(0x1p41),                // the fixed-point form's limit
        0x1p51,    below(0x1p51), above(0x1p51), 0x1.8p51,               // the large terms' limit
        0x1p52,    below(0x1p52), above(0x1p52), 0x1p53, 0x1.8p52,      // every value whole from here
        RunningSum::kFixedShift, above(RunningSum::kFixedShift),
        0x1p100,   0x1p951, 1e300, DBL_MAX,
    };
    // Half-integers and the 512ths about them (the ties of the fixed-point
    // form, and the tie distance of the large ones), small and large.
    for (const double whole : {0.0, 1.0, 2.0, 7.0, 0x1p20, 0x1p40, 0x1p50})
        for (const double off : {0.0, 0x1p-9, -0x1p-9, 0x1p-10, -0x1p-10, 0x1p-11, -0x1p-11, 0x1p-12})
            edges.push_back(whole + 0.5 + off);
    return edges;
}

std::vector<double> edge_values()
{
    std::vector<double> values;
    for (const double v : edge_magnitudes()) {
        values.push_back(v);
        values.push_back(-v);
    }
    return values;
}

std::vector<std::uint64_t> edge_integers()
{
    std::vector<std::uint64_t> integers = {0,
                                           1,
                                           2,
                                           511,
                                           512,
                                           std::uint64_t{1} << 50,
                                           (std::uint64_t{1} << 51) - 1,
                                           std::uint64_t{1} << 62,
                                           (std::uint64_t{1} << 63) - 1,
                                           std::uint64_t{1} << 63,
                                           (std::uint64_t{1} << 63) + 1,
                                           0x7FF8000000000001,
                                           std::bit_cast<std::uint64_t>(RunningSum::kFixedShift),
                                           RunningSum::kFixedShiftBits};
    const std::size_t count = integers.size();
    for (std::size_t i = 0; i < count; ++i) integers.push_back(0 - integers[i]);
    return integers;
}

// One lane's operands.
struct Operands {
    std::array<double, 6> v{};
    std::array<std::uint64_t, 2> bits{};
};

// The lanes of blocks made from the operands, each operand in every lane.
std::vector<LaneInputs> blocks_of(const std::vector<Operands>& lanes, double number = 0.0)
{
    std::vector<LaneInputs> blocks;
    const std::size_t n = lanes.size();
    for (std::size_t shift = 0; shift < kLanes && shift < n; ++shift) {
        for (std::size_t first = 0; first < n; first += kLanes) {
            LaneInputs in;
            in.number = number;
            for (int j = 0; j < kLanes; ++j) {
                const Operands& o = lanes[(first + j + shift) % n];
                for (std::size_t i = 0; i < o.v.size(); ++i) in.v[i][j] = o.v[i];
                for (std::size_t i = 0; i < o.bits.size(); ++i) in.bits[i][j] = o.bits[i];
            }
            blocks.push_back(in);
        }
    }
    return blocks;
}

std::vector<Operands> each_value(const std::vector<double>& values)
{
    std::vector<Operands> lanes;
    for (const double v : values) lanes.push_back({{v}, {}});
    return lanes;
}

std::vector<Operands> each_pair(const std::vector<double>& first, const std::vector<double>& second)
{
    std::vector<Operands> lanes;
    for (const double a : first)
        for (const double b : second) lanes.push_back({{a, b}, {}});
    return lanes;
}

std::vector<Operands> each_integer_pair(const std::vector<std::uint64_t>& integers)
{
    std::vector<Operands> lanes;
    for (const std::uint64_t a : integers)
        for (const std::uint64_t b : integers) lanes.push_back({{}, {a, b}});
    return lanes;
}

template <class Keep>
std::vector<double> only(const std::vector<double>& values, Keep keep)
{
    std::vector<double> kept;
    for (const double v : values)
        if (keep(v)) kept.push_back(v);
    return kept;
}

// The inverse units of a sum, 1/u with the sum's sign, from the largest
// binade the loops take to the smallest.
const double kInverseUnits[] = {0x1p52, -0x1p52, 0x1p53, 0x1p60, -0x1p60, 0x1p100, 0x1p500, -0x1p951, 0x1p951};
// Divisors: term indices, up to the last index and a block past it.
const double kDivisors[] = {1, 2, 3, 7, 999, 0x1p20, 0x1p31 - 1, 0x1p31 + 2};

// The operands of scaled_distance as the loops form them: a power a, the
// quotient d = a / k, high = d / u and m its nearest integer, with terms
// placed about the ties and limits of the sum's units.
std::vector<Operands> scaled_distance_operands()
{
    std::vector<double> powers = only(edge_values(), [](double v) { return std::fabs(v) <= 1.0; });
    std::vector<Operands> lanes;
    for (const double k : kDivisors) {
        for (const double units : kInverseUnits) {
            std::vector<double> as = powers;
            for (const double t : edge_values()) {
                const double a = t * k / units;
                if (std::fabs(a) <= 1.0) as.push_back(a);
            }
            for (const double a : as) {
                const double d = a / k;
                const double high = d * units;
                lanes.push_back({{a, d, k, units, high, std::nearbyint(high)}, {}});
            }
        }
    }
    return lanes;
}

// The operands of scaled_plus as the sum lanes form them: a quotient d, 1/u,
// and the fixed-point shift, d * 1/u exact.
std::vector<Operands> scaled_plus_operands()
{
    std::vector<Operands> lanes;
    for (const double units : kInverseUnits)
        for (const double t : edge_values())
            if (std::fabs(t / units) <= 1.0) lanes.push_back({{t / units, units, RunningSum::kFixedShift}, {}});
    for (const double d : only(edge_values(), [](double v) { return std::fabs(v) <= 1.0; }))
        for (const double zero : {0.0, -0.0}) lanes.push_back({{d, zero, RunningSum::kFixedShift}, {}});
    return lanes;
}

std::vector<Operands> product_error_operands()
{
    std::vector<double> as = only(edge_values(), [](double v) { return std::fabs(v) < 0x1p100; });
    for (const double a : only(edge_values(), [](double v) { return std::fabs(v) <= 1.0; }))
        as.push_back(a * 0x1p100 / 2); // the small products' scaled operands
    std::vector<Operands> lanes;
    for (const double a : as)
        for (const double f : only(edge_values(), [](double v) { return std::fabs(v) < 1.0; }))
            lanes.push_back({{a, f, a * f}, {}});
    return lanes;
}

// Masks of every pattern (lanes of all ones where set), in the first
// integer lanes, and with each of a few patterns in the second.
std::vector<LaneInputs> every_mask()
{
    const auto lanes_of = [](unsigned pattern, std::array<std::uint64_t, kLanes>& lanes) {
        for (int j = 0; j < kLanes; ++j) lanes[j] = (pattern >> j & 1) ? ~std::uint64_t{0} : 0;
    };
    std::vector<LaneInputs> blocks;
    for (unsigned pattern = 0; pattern < (1u << kLanes); ++pattern)
        for (const unsigned other : {0x00u, 0xFFu, 0x55u, 0xAAu, 0x0Fu, 0xF0u, 0x01u, 0x80u}) {
            LaneInputs in;
            lanes_of(pattern, in.bits[0]);
            lanes_of(other, in.bits[1]);
            blocks.push_back(in);
        }
    return blocks;
}

// Integer lanes with no bit set, and with one lane's single bit.
std::vector<LaneInputs> sparse_integers()
{
    std::vector<LaneInputs> blocks(1);
    for (int j = 0; j < kLanes; ++j)
        for (const std::uint64_t bit : {std::uint64_t{1}, std::uint64_t{1} << 63, std::uint64_t{1} << 31}) {
            LaneInputs in;
            in.bits[0][j] = bit;
            blocks.push_back(in);
        }
    return blocks;
}

std::vector<LaneInputs> chain_starts()
{
    std::vector<LaneInputs> blocks;
    for (const double a : only(edge_values(), [](double v) { return std::fabs(v) <= 1.0; }))
        for (const double f : {-0.9999999999999999, 0.9999999999, 0.5, -0.7, 0.999, -0.75, 1e-20}) {
            LaneInputs in;
            in.v[0][0] = a;
            in.number = f;
            blocks.push_back(in);
        }
    return blocks;
}

struct OpCase {
    LaneOp op;
    const char* name;
};

std::vector<LaneInputs> inputs_of(LaneOp op)
{
    const std::vector<double> values = edge_values();
    const std::vector<double> nonzero = only(values, [](double v) { return v != 0.0; });
    switch (op) {
    case LaneOp::splat: {
        std::vector<LaneInputs> blocks;
        for (const double v : values) blocks.push_back(blocks_of(each_value({0.0}), v).front());
        return blocks;
    }
    case LaneOp::lane_indices:
    case LaneOp::zero_bits: return {LaneInputs{}};
    case LaneOp::splat_bits:
    case LaneOp::load_bits: return blocks_of(each_integer_pair(edge_integers()));
    case LaneOp::load_and_store:
    case LaneOp::first_lane:
    case LaneOp::abs_lanes:
    case LaneOp::nearest_integer:
    case LaneOp::binade:
    case LaneOp::nonzero:
    case LaneOp::bits_of: return blocks_of(each_value(values));
    // x86's maximum gives the second of two equal lanes, WebAssembly's the
    // first: they differ on zeros of both signs, which the loops never
    // compare (the other operand is 2^-1022).
    case LaneOp::max: {
        std::vector<Operands> lanes;
        for (const Operands& o : each_pair(values, values))
            if (!(o.v[0] == o.v[1] && std::signbit(o.v[0]) != std::signbit(o.v[1]))) lanes.push_back(o);
        return blocks_of(lanes);
    }
    case LaneOp::add:
    case LaneOp::sub:
    case LaneOp::mul:
    case LaneOp::less:
    case LaneOp::greater:
    case LaneOp::not_greater: return blocks_of(each_pair(values, values));
    case LaneOp::div: return blocks_of(each_pair(values, nonzero));
    case LaneOp::both:
    case LaneOp::either:
    case LaneOp::all_lanes:
    case LaneOp::no_lane: return every_mask();
    case LaneOp::product_error: return {}; // per target's Product: see the test
    case LaneOp::margin: {
        std::vector<double> binades;
        for (const double v : values) binades.push_back(std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) & 0x7FF0000000000000));
        std::vector<LaneInputs> blocks;
        for (const double per_binade : {0x1p-52 * (0.5 - 0x1p-11), 0x1p-52 * (0.5 - 0x1p-11) * 0x1p100})
            for (const LaneInputs& in : blocks_of(each_value(binades), per_binade)) blocks.push_back(in);
        return blocks;
    }
    case LaneOp::scaled_plus: return blocks_of(scaled_plus_operands());
    case LaneOp::scaled_distance: return blocks_of(scaled_distance_operands());
    // Below the smallest large-term limit (eight lanes' sums exact).
    case LaneOp::sum_of_whole:
        return blocks_of(each_value(only(values, [](double v) { return std::fabs(v) < 0x1p50 && v == std::floor(v); })));
    case LaneOp::add_bits:
    case LaneOp::sub_bits:
    case LaneOp::and_bits:
    case LaneOp::greater_bits:
    case LaneOp::equal_bits: return blocks_of(each_integer_pair(edge_integers()));
    case LaneOp::lane_sum: {
        std::vector<LaneInputs> blocks = sparse_integers();
        for (const LaneInputs& in : blocks_of(each_integer_pair(edge_integers()))) blocks.push_back(in);
        return blocks;
    }
    case LaneOp::chain_steps: return chain_starts();
    }
    return {};
}

const OpCase kOps[] = {
    {LaneOp::splat, "splat"},
    {LaneOp::splat_bits, "splat_bits"},
    {LaneOp::lane_indices, "lane_indices"},
    {LaneOp::load_and_store, "load/store"},
    {LaneOp::first_lane, "first_lane"},
    {LaneOp::load_bits, "load_bits"},
    {LaneOp::add, "add"},
    {LaneOp::sub, "sub"},
    {LaneOp::mul, "mul"},
    {LaneOp::div, "div"},
    {LaneOp::max, "max"},
    {LaneOp::abs_lanes, "abs_lanes"},
    {LaneOp::nearest_integer, "nearest_integer"},
    {LaneOp::binade, "binade"},
    {LaneOp::product_error, "product_error"},
    {LaneOp::margin, "margin"},
    {LaneOp::scaled_plus, "scaled_plus"},
    {LaneOp::scaled_distance, "scaled_distance"},
    {LaneOp::less, "less"},
    {LaneOp::greater, "greater"},
    {LaneOp::not_greater, "not_greater"},
    {LaneOp::nonzero, "nonzero"},
    {LaneOp::both, "both"},
    {LaneOp::either, "either"},
    {LaneOp::all_lanes, "all_lanes"},
    {LaneOp::sum_of_whole, "sum_of_whole"},
    {LaneOp::bits_of, "bits_of"},
    {LaneOp::add_bits, "add_bits"},
    {LaneOp::sub_bits, "sub_bits"},
    {LaneOp::and_bits, "and_bits"},
    {LaneOp::zero_bits, "zero_bits"},
    {LaneOp::greater_bits, "greater_bits"},
    {LaneOp::equal_bits, "equal_bits"},
    {LaneOp::no_lane, "no_lane"},
    {LaneOp::lane_sum, "lane_sum"},
    {LaneOp::chain_steps, "chain steps"},
};

std::string describe(const LaneInputs& in, const LaneOutputs& lanes, const LaneOutputs& scalar)
{
    std::string text;
    char line[160];
    for (int j = 0; j < kLanes; ++j) {
        std::snprintf(line, sizeof line, "\n  lane %d: %a %a %a %a %a %a | %#llx %#llx -> %#llx, scalar %#llx", j,
                      in.v[0][j], in.v[1][j], in.v[2][j], in.v[3][j], in.v[4][j], in.v[5][j],
                      static_cast<unsigned long long>(in.bits[0][j]), static_cast<unsigned long long>(in.bits[1][j]),
                      static_cast<unsigned long long>(lanes.lanes[j]), static_cast<unsigned long long>(scalar.lanes[j]));
        text += line;
    }
    std::snprintf(line, sizeof line, "\n  number %a -> %#llx, scalar %#llx", in.number,
                  static_cast<unsigned long long>(lanes.number), static_cast<unsigned long long>(scalar.number));
    return text + line;
}

class LaneOperationsTest : public ::testing::TestWithParam<const TargetUnderTest*> {
protected:
    void SetUp() override
    {
        const LoopForm* form = find_loop_form(GetParam()->name);
        ASSERT_NE(form, nullptr) << "no form of the loops named " << GetParam()->name;
        if (const char* why = form->why_not_here()) GTEST_SKIP() << GetParam()->name << ": " << why;
    }

    // Every block of inputs through the target's operation and the scalar
    // one; reports the first few that differ.
    void expect_scalar_bits(const OpCase& op, const std::vector<LaneInputs>& blocks)
    {
        ASSERT_FALSE(blocks.empty()) << op.name;
        int differ = 0;
        for (const LaneInputs& in : blocks) {
            const LaneOutputs lanes = GetParam()->lanes(op.op, in);
            const LaneOutputs scalar = GetParam()->scalar(op.op, in);
            if (lanes == scalar) continue;
            if (++differ <= 3) ADD_FAILURE() << GetParam()->name << ", " << op.name << ":" << describe(in, lanes, scalar);
        }
        EXPECT_EQ(differ, 0) << GetParam()->name << ", " << op.name << ": blocks that differ, of " << blocks.size();
    }
};

TEST_P(LaneOperationsTest, EachOperationGivesTheScalarBitsOnTheEdgeInputs)
{
    for (const OpCase& op : kOps) {
        if (op.op == LaneOp::product_error) continue;
        expect_scalar_bits(op, inputs_of(op.op));
    }
}

// The exact errors of products, on both Products' operands: the target's
// own and the other's (a split error where the fused one is exact, and the
// reverse, must still be the target's Product's bits).
TEST_P(LaneOperationsTest, ProductErrorsAreTheProductsBits)
{
    std::vector<LaneInputs> blocks = blocks_of(product_error_operands());
    ASSERT_GT(blocks.size(), 1000U);
    expect_scalar_bits({LaneOp::product_error, "product_error"}, blocks);
}

// The scalar side's rounding to the nearest integer is RunningSum's, the
// shift by 1.5 * 2^52, wherever the loops use it (below 2^51 units), but for
// the sign of a zero.
TEST(LaneOperationsScalarTest, NearestIntegerIsRunningSumsRounding)
{
    for (const double v : edge_values()) {
        if (!(std::fabs(v) < RunningSum::kLargestHigh)) continue;
        const double shifted = (v + RunningSum::kRoundingShift) - RunningSum::kRoundingShift;
        EXPECT_EQ(std::nearbyint(v), shifted) << std::hexfloat << v;
    }
}

std::vector<const TargetUnderTest*> targets()
{
    return {
#if defined(LNSERIES_X86)
        &kAvx2FmaTarget,
        &kAvx512Target,
#endif
        &kSimd128Target,
    };
}

std::string target_name(const ::testing::TestParamInfo<const TargetUnderTest*>& info) { return info.param->name; }

INSTANTIATE_TEST_SUITE_P(EachTarget, LaneOperationsTest, ::testing::ValuesIn(targets()), target_name);

} // namespace
} // namespace lnseries::test
