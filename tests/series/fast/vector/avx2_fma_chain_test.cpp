// The running power of the AVX2 loops written both ways, asm and intrinsics,
// against the chain of binary64 multiplications it stands for, block by
// block: the four lanes of each block and the last power, bit for bit.
#include "extended/processor.h"

#include <gtest/gtest.h>

#if defined(LNSERIES_X86)

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

LNSERIES_BEGIN_AVX2_FMA
#include "series/fast/vector/avx2_fma_chain.h"

namespace {

using lnseries::fast::avx2_fma::Avx2FmaChain;

// The bits of each block's lanes and then of the last power, for blocks
// blocks of the chain from the power a with the factor f.
enum class ChainCode { in_asm, in_intrinsics };

std::vector<std::uint64_t> chain_bits(ChainCode code, double a, double f, int blocks)
{
    std::vector<std::uint64_t> bits;
    Avx2FmaChain::Last last = Avx2FmaChain::hold(a);
    for (int b = 0; b < blocks; ++b) {
        const __m256d before = code == ChainCode::in_asm ? Avx2FmaChain::steps_in_asm(last, f)
                                                    : Avx2FmaChain::steps_in_intrinsics(last, f);
        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, before);
        for (const double lane : lanes) bits.push_back(std::bit_cast<std::uint64_t>(lane));
    }
    bits.push_back(std::bit_cast<std::uint64_t>(Avx2FmaChain::value(last)));
    return bits;
}

} // namespace
LNSERIES_END_AVX2_FMA

namespace {

// The same from the multiplications one at a time.
std::vector<std::uint64_t> scalar_bits(double a, double f, int blocks)
{
    std::vector<std::uint64_t> bits;
    for (int i = 0; i < 4 * blocks; ++i) {
        bits.push_back(std::bit_cast<std::uint64_t>(a));
        a *= f;
    }
    bits.push_back(std::bit_cast<std::uint64_t>(a));
    return bits;
}

struct ChainCase {
    double a;
    double f;
    int blocks;
};

// Factors of both signs near 1 and far from it, powers through the
// subnormal range down to zero, and a power of -1, where the walk starts.
const ChainCase kChainCases[] = {
    {-1.0, -0.9999999999999999, 1000},
    {0.9999999999, 0.9999999999, 1000},
    {-1.0, 0.5, 300},
    {0.3, -0.7, 600},
    {0x1p-1000, 0.999, 3000},
    {-0x1p-1060, -0.75, 50},
};

TEST(Avx2FmaChainTest, BothFormsGiveTheChainOfMultiplications)
{
    if (!lnseries::processor::has_avx2_fma()) GTEST_SKIP() << "the processor has no AVX2 and fused multiply-add";
    for (const ChainCase& c : kChainCases) {
        SCOPED_TRACE(testing::Message() << "a = " << c.a << ", f = " << c.f);
        const std::vector<std::uint64_t> expected = scalar_bits(c.a, c.f, c.blocks);
        EXPECT_EQ(chain_bits(ChainCode::in_asm, c.a, c.f, c.blocks), expected);
        EXPECT_EQ(chain_bits(ChainCode::in_intrinsics, c.a, c.f, c.blocks), expected);
    }
}

} // namespace

#endif
