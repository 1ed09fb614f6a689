// The software extended form against the x87 unit, bit for bit: every
// operation on tables of hard cases and on random operands from every binade
// (fixed seeds). LNSERIES_DIFFERENTIAL_CASES sets the number of random cases
// per operation (default 10^6).
#include "extended/extended.h"
#include "extended/extended_soft.h"

#include "extended/extended_bits.h"
#include "extended/extended_operands.h"
#include "extended/ln2_log2_case.h"
#include "extended/numeric_environment_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace lnseries {
namespace {

using test::Bits;
using test::bits;
using test::bits_of;
using test::OperandSource;

std::uint64_t random_cases()
{
    const char* v = std::getenv("LNSERIES_DIFFERENTIAL_CASES");
    return v && *v ? std::strtoull(v, nullptr, 10) : 1'000'000;
}

// The hardware operand, its bits hidden from the optimiser so that no
// operation is folded at compile time by the compiler's own arithmetic.
Extended hardware(const Bits& b)
{
    std::uint64_t sig = b.significand;
    std::uint16_t exponent = b.exponent;
    unsigned char negative = b.negative;
    asm volatile("" : "+r"(sig), "+r"(exponent), "+r"(negative));
    return Extended::from_parts(negative != 0, exponent, sig);
}

SoftExtended software(const Bits& b) { return SoftExtended::from_parts(b.negative, b.exponent, b.significand); }

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kOnes = ~std::uint64_t{0};

// sig * 2^(e - 63), sig normalised (biased exponent e + 16383).
constexpr Bits val(int e, std::uint64_t sig = kTop, bool negative = false)
{
    return {negative, static_cast<std::uint16_t>(e + 16383), sig};
}
constexpr Bits neg(Bits b) { return {!b.negative, b.exponent, b.significand}; }

constexpr Bits kZero{false, 0, 0};
constexpr Bits kMinSubnormal{false, 0, 1};
constexpr Bits kMaxSubnormal{false, 0, kOnes >> 1};
constexpr Bits kMinNormal{false, 1, kTop};
constexpr Bits kMax{false, 0x7FFE, kOnes};
constexpr Bits kInf{false, 0x7FFF, kTop};
constexpr Bits kQuietNan{false, 0x7FFF, kTop | (kTop >> 1) | 0x1234};
constexpr Bits kQuietNanLarger{true, 0x7FFF, kOnes};
constexpr Bits kSignallingNan{false, 0x7FFF, kTop | 0x5678};

// Counts the cases and reports the first few mismatches.
class Tally {
public:
    explicit Tally(std::string what) : what_(std::move(what)) {}
    ~Tally()
    {
        std::printf("%s: %llu cases, %llu differ\n", what_.c_str(), static_cast<unsigned long long>(cases_),
                    static_cast<unsigned long long>(mismatches_));
        EXPECT_EQ(mismatches_, 0U) << what_ << ": " << mismatches_ << " of " << cases_ << " cases differ";
    }

    void check(bool same, const std::function<std::string()>& describe)
    {
        ++cases_;
        if (same) return;
        if (++mismatches_ <= 10) ADD_FAILURE() << what_ << ": " << describe();
    }

private:
    std::string what_;
    std::uint64_t cases_ = 0;
    std::uint64_t mismatches_ = 0;
};

// One binary operation on both forms: the results and their stores.
void check_binary(Tally& tally, char op, const Bits& a, const Bits& b)
{
    const Extended ha = hardware(a), hb = hardware(b);
    const SoftExtended sa = software(a), sb = software(b);
    Extended h;
    SoftExtended s;
    switch (op) {
    case '+': h = ha + hb; s = sa + sb; break;
    case '-': h = ha - hb; s = sa - sb; break;
    case '*': h = ha * hb; s = sa * sb; break;
    default: h = ha / hb; s = sa / sb; break;
    }
    const bool same = bits_of(h) == bits_of(s) && bits(h.store()) == bits(s.store());
    tally.check(same, [&] {
        return text(a) + " " + op + " " + text(b) + ": hardware " + text(bits_of(h)) + " software " +
               text(bits_of(s));
    });
}

void check_store(Tally& tally, const Bits& v)
{
    const double h = hardware(v).store();
    const double s = software(v).store();
    tally.check(bits(h) == bits(s), [&] {
        return "store " + text(v) + ": hardware " + std::to_string(bits(h)) + " software " +
               std::to_string(bits(s));
    });
}

void check_compare(Tally& tally, const Bits& a, const Bits& b)
{
    const Extended ha = hardware(a), hb = hardware(b);
    const SoftExtended sa = software(a), sb = software(b);
    const int h = (ha == hb) | (ha < hb) << 1 | (ha > hb) << 2 | (ha <= hb) << 3 | (ha >= hb) << 4;
    const int s = (sa == sb) | (sa < sb) << 1 | (sa > sb) << 2 | (sa <= sb) << 3 | (sa >= sb) << 4;
    tally.check(h == s, [&] { return "compare " + text(a) + " " + text(b); });
}

void check_round_to_uint64(Tally& tally, const Bits& v)
{
    const std::uint64_t h = hardware(v).round_to_uint64();
    const std::uint64_t s = software(v).round_to_uint64();
    tally.check(h == s, [&] { return "round " + text(v) + ": " + std::to_string(h) + " vs " + std::to_string(s); });
}

using ExtendedDifferentialTest = test::WithNumericEnvironment;

struct Pair {
    Bits a, b;
};

// Ties at bit 64, carries into the exponent, subnormal and overflowing
// results, signed zeros, infinities, invalid operations and NaN operands.
const Pair kHardPairs[] = {
    {val(0), val(-64)},                          // 1 + 2^-64: tie, stays even
    {val(0, kTop | 1), val(-64)},                // tie from an odd significand: up
    {val(0), val(-64, kTop | kTop >> 1)},        // just above the tie
    {val(0), val(-64, kTop | 1 << 27)},          // above the tie by far less than a unit
    {val(0), neg(val(-65))},                     // 1 - 2^-65: tie across the binade
    {val(1), neg(val(-64))},                     // 2 - 2^-64: tie, rounds to 2
    {val(0, kOnes), val(-64)},                   // carry into the exponent
    {val(0, kOnes), val(0, kOnes)},              // carry on a sum
    {val(0, kTop | 1U << 31), val(0, kTop | 1U << 31)}, // (1 + 2^-32)^2: tie on a product
    {val(0, kOnes), val(0, kTop | 1)},
    {val(0), val(1, kTop | kTop >> 1)},          // 1 / 3
    {val(1), val(1, kTop | kTop >> 1)},          // 2 / 3
    {val(0), val(0, kOnes)},
    {val(0, kOnes), val(0, kTop | 1)},
    {val(0, kTop | 3), val(0, kTop | 1)},
    {val(0) , val(-53)},                         // 1 + 2^-53: stored tie
    {val(0, kTop | 1U << 10), val(-70)},         // 1 + 2^-53 + 2^-70: rounds twice down to 1
    {val(0, kTop | 1U << 10), val(-64, kTop | kTop >> 2)}, // one rounding up, then above the tie
    {val(0, kTop | 3U << 10), val(-70)},         // stored tie from an odd mantissa
    {kMinNormal, neg(kMinSubnormal)},            // into the subnormal range
    {kMinNormal, val(-1)},                       // halved to a subnormal
    {kMinSubnormal, val(1)},                     // half the smallest subnormal: tie to 0
    {{false, 0, 3}, val(1)},                     // 1.5 units: tie to 2
    {val(-16382, kTop | 1), val(-1)},            // subnormal tie from a normal value
    {kMaxSubnormal, kMinSubnormal},              // subnormal sum becomes normal
    {kMaxSubnormal, val(0, kTop | 1)},
    {val(-8191), val(-8191)},                    // product at the bottom of the normal range
    {val(-8192, kOnes), val(-8191, kOnes)},
    {val(-1022), val(-1)},                       // stored as the smallest normal double, halved
    {val(-1074), val(-1)},                       // 2^-1075: stored tie to 0
    {val(-1074, kTop | kTop >> 1), val(-1)},     // 3 * 2^-1076
    {val(-1073, kTop | kTop >> 1), val(-1)},     // 3 * 2^-1075: stored tie to 2^-1073
    {kMax, kMax},                                // overflow of a sum
    {kMax, val(1)},                              // overflow of a product
    {kMax, val(-1)},                             // overflow of a quotient
    {kMax, val(16383 - 64)},                     // half a unit of the largest value: tie up
    {kMax, val(16383 - 65, kOnes)},              // just under half a unit
    {val(1023, kOnes << 11), val(1023 - 53)},    // DBL_MAX + half a unit: stores as infinity
    {val(1023, kOnes << 11), val(1023 - 54, kOnes)},
    {val(1024), val(-1)},
    {kZero, neg(kZero)},
    {neg(kZero), neg(kZero)},
    {val(0), neg(val(0))},
    {kZero, val(5)},
    {kMinSubnormal, kZero},
    {kInf, neg(kInf)},
    {kInf, kInf},
    {kInf, kZero},
    {kInf, val(0)},
    {kZero, kZero},
    {val(0), kZero},
    {kQuietNan, val(0)},
    {kSignallingNan, val(0)},
    {kQuietNan, kQuietNanLarger},
    {kSignallingNan, kQuietNanLarger},
    {kQuietNan, kInf},
    // Encodings the x87 unit does not support, and a pseudo-subnormal one.
    {{false, 0x3FFF, kTop >> 1}, val(0)},
    {{false, 0x7FFF, 0}, val(0)},
    {{false, 0x7FFF, 0x1234}, val(0)},
    {{false, 0, kTop | 5}, val(0)},
    {{false, 0, kTop | 5}, {false, 0, 3}},
};

TEST_F(ExtendedDifferentialTest, ArithmeticOnHardCases)
{
    Tally tally("hard cases");
    for (const Pair& p : kHardPairs) {
        for (char op : {'+', '-', '*', '/'}) {
            for (const Bits& sa : {p.a, neg(p.a)}) {
                check_binary(tally, op, sa, p.b);
                check_binary(tally, op, p.b, sa);
            }
        }
        check_compare(tally, p.a, p.b);
        check_compare(tally, p.b, p.a);
        check_store(tally, p.a);
        check_store(tally, p.b);
    }
}

void random_binary(char op, std::uint64_t seed)
{
    OperandSource source(seed);
    Tally tally(std::string("random ") + op);
    const std::uint64_t n = random_cases();
    for (std::uint64_t i = 0; i < n; ++i) {
        const Bits a = source.any_finite();
        check_binary(tally, op, a, source.partner(a, op));
    }
}

TEST_F(ExtendedDifferentialTest, RandomAdditions) { random_binary('+', 1); }
TEST_F(ExtendedDifferentialTest, RandomSubtractions) { random_binary('-', 2); }
TEST_F(ExtendedDifferentialTest, RandomMultiplications) { random_binary('*', 3); }
TEST_F(ExtendedDifferentialTest, RandomDivisions) { random_binary('/', 4); }

// Mostly values near the binary64 range, where the store has work to do.
TEST_F(ExtendedDifferentialTest, RandomStores)
{
    OperandSource source(5);
    Tally tally("random stores");
    const std::uint64_t n = random_cases();
    for (std::uint64_t i = 0; i < n; ++i) {
        const int pick = source.below(4);
        check_store(tally, pick == 0 ? source.any_finite()
                                     : source.finite(static_cast<std::uint16_t>(16383 - 1100 + source.below(2130))));
    }
}

TEST_F(ExtendedDifferentialTest, RandomComparisons)
{
    OperandSource source(6);
    Tally tally("random comparisons");
    const std::uint64_t n = random_cases();
    for (std::uint64_t i = 0; i < n; ++i) {
        const Bits a = source.any_finite();
        Bits b = source.partner(a, '+');
        if (source.below(4) == 0) b = {source.below(2) == 1, a.exponent, a.significand};
        check_compare(tally, a, b);
    }
}

// Exact widenings: every double bit pattern class and every int32 range.
TEST_F(ExtendedDifferentialTest, Conversions)
{
    OperandSource source(7);
    Tally tally("conversions");
    const std::uint64_t n = random_cases();
    const double specials[] = {0.0, -0.0, 1.0, std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::signaling_NaN()};
    auto check_double = [&](double d) {
        volatile double v = d;
        const Bits h = bits_of(Extended::from_double(v)), s = bits_of(SoftExtended::from_double(v));
        tally.check(h == s, [&] { return "from_double " + std::to_string(bits(d)); });
    };
    auto check_int = [&](std::int32_t i) {
        volatile std::int32_t v = i;
        const Bits h = bits_of(Extended::from_int32(v)), s = bits_of(SoftExtended::from_int32(v));
        tally.check(h == s, [&] { return "from_int32 " + std::to_string(i); });
    };
    for (double d : specials) check_double(d);
    for (std::int32_t i : {0, 1, -1, 10, std::numeric_limits<std::int32_t>::max(),
                           std::numeric_limits<std::int32_t>::min()}) {
        check_int(i);
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t r = source.bits();
        // Raw patterns hit every double class; shifted ones, small exponents.
        check_double(std::bit_cast<double>(i % 2 ? r : r >> source.below(64)));
        check_int(static_cast<std::int32_t>(static_cast<std::uint32_t>(r >> source.below(33))));
    }
}

TEST_F(ExtendedDifferentialTest, SignChanges)
{
    OperandSource source(8);
    Tally tally("sign changes");
    const std::uint64_t n = random_cases();
    for (std::uint64_t i = 0; i < n; ++i) {
        const Bits v = i % 2 ? source.any_finite() : Bits{source.below(2) == 1, 0x7FFF, source.bits() | kTop};
        tally.check(bits_of(-hardware(v)) == bits_of(-software(v)) &&
                        bits_of(hardware(v).abs()) == bits_of(software(v).abs()),
                    [&] { return "sign " + text(v); });
    }
}

// The predicates of the program: class tests and the binary exponent.
TEST_F(ExtendedDifferentialTest, Predicates)
{
    OperandSource source(11);
    Tally tally("predicates");
    const std::uint64_t n = random_cases();
    for (std::uint64_t i = 0; i < n; ++i) {
        const int pick = source.below(8);
        const Bits v = pick == 0 ? Bits{source.below(2) == 1, 0x7FFF, source.bits() | kTop}
                       : pick == 1 ? Bits{source.below(2) == 1, 0x7FFF, kTop}
                                   : source.any_finite();
        const Extended h = hardware(v);
        const SoftExtended s = software(v);
        bool same = h.is_zero() == s.is_zero() && h.is_inf() == s.is_inf() && h.is_nan() == s.is_nan() &&
                    h.sign_bit() == s.sign_bit();
        if (pick > 1 && !s.is_zero()) same = same && h.binary_exponent() == s.binary_exponent();
        tally.check(same, [&] { return "predicates " + text(v); });
    }
}

// 0 <= v < 2^64, with half-way values between integers.
TEST_F(ExtendedDifferentialTest, RoundToInteger)
{
    OperandSource source(9);
    Tally tally("round_to_uint64");
    for (std::uint64_t k : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{12345}}) {
        SoftExtended half = SoftExtended::from_int32(static_cast<std::int32_t>(k)) +
                            SoftExtended::from_parts(false, 16382, kTop);
        check_round_to_uint64(tally, bits_of(half));
    }
    check_round_to_uint64(tally, val(63, kOnes));
    check_round_to_uint64(tally, kZero);
    check_round_to_uint64(tally, kMinSubnormal);
    const std::uint64_t n = random_cases();
    for (std::uint64_t i = 0; i < n; ++i) {
        Bits v = source.finite(static_cast<std::uint16_t>(16383 - 66 + source.below(130)));
        v.negative = false;
        check_round_to_uint64(tally, v);
    }
}

// The hardware logarithm is itself within one unit; two results within one
// unit of the same exact value are at most one unit apart. The share of
// equal results is printed.
TEST_F(ExtendedDifferentialTest, Logarithm)
{
    OperandSource source(10);
    std::uint64_t equal = 0, apart = 0, too_far = 0;
    const std::uint64_t n = random_cases();
    for (std::uint64_t i = 0; i < n; ++i) {
        Bits v = i % 4 == 0 ? source.finite(static_cast<std::uint16_t>(16382 + source.below(2)))
                            : source.any_finite();
        v.negative = false;
        if (v.exponent == 0 && v.significand == 0) continue;
        const Bits h = bits_of(ln2_times_log2(hardware(v)));
        const Bits s = bits_of(ln2_times_log2(software(v)));
        if (h == s) {
            ++equal;
        } else if (test::one_unit_apart(h, s)) {
            ++apart;
        } else if (++too_far <= 10) {
            ADD_FAILURE() << "log " << text(v) << ": hardware " << text(h) << " software " << text(s);
        }
    }
    std::printf("ln2_times_log2: %llu equal, %llu one unit apart\n", static_cast<unsigned long long>(equal),
                static_cast<unsigned long long>(apart));
    EXPECT_EQ(too_far, 0U);
}

using test::Ln2Log2Case;
#include "extended/ln2_log2_cases.inc"

// The reference table that bounds the software logarithm holds for the
// hardware too; how often each form rounds correctly is printed.
TEST_F(ExtendedDifferentialTest, LogarithmAgainstReference)
{
    int hardware_rounded = 0, software_rounded = 0;
    for (const Ln2Log2Case& c : kLn2Log2Cases) {
        const Bits v{false, c.exponent, c.significand};
        const Bits h = bits_of(ln2_times_log2(hardware(v)));
        EXPECT_TRUE(test::within_one_unit(c, h)) << text(v) << " gives " << text(h);
        hardware_rounded += test::correctly_rounded(c, h);
        software_rounded += test::correctly_rounded(c, bits_of(ln2_times_log2(software(v))));
    }
    std::printf("ln2_times_log2 correctly rounded in %zu cases: hardware %d, software %d\n",
                std::size(kLn2Log2Cases), hardware_rounded, software_rounded);
}

// The reference value of the series, ln(1 + x) stored, for x from every
// binade of (-1, 1): where the two logarithms differ by one unit the stores
// mostly agree; where not, they are adjacent binary64 values. The number of
// differing stores is printed.
TEST_F(ExtendedDifferentialTest, StoredReferenceValues)
{
    OperandSource source(12);
    std::uint64_t differ = 0, too_far = 0;
    const std::uint64_t n = random_cases();
    for (std::uint64_t i = 0; i < n; ++i) {
        const int exponent = -1 - source.below(i % 2 ? 64 : 1074);
        const double x = std::ldexp(1.0 + static_cast<double>(source.bits() >> 12) * 0x1p-52, exponent) *
                         (source.below(2) ? -1.0 : 1.0);
        if (!(x > -1.0 && x < 1.0)) continue;
        const Bits bx = bits_of(SoftExtended::from_double(x));
        const double h = ln2_times_log2(Extended::from_int32(1) + hardware(bx)).store();
        const double s = ln2_times_log2(SoftExtended::from_int32(1) + software(bx)).store();
        if (bits(h) == bits(s)) continue;
        ++differ;
        const std::uint64_t apart = bits(h) > bits(s) ? bits(h) - bits(s) : bits(s) - bits(h);
        if (apart != 1 && ++too_far <= 10) ADD_FAILURE() << "x = " << x << ": " << h << " vs " << s;
    }
    std::printf("stored ln(1 + x): %llu of %llu differ by one unit\n", static_cast<unsigned long long>(differ),
                static_cast<unsigned long long>(n));
    EXPECT_EQ(too_far, 0U);
}

TEST_F(ExtendedDifferentialTest, LogarithmSpecialValues)
{
    Tally tally("log special values");
    for (const Bits& v : {kZero, neg(kZero), val(0), neg(val(0)), kInf, neg(kInf), kQuietNan, kSignallingNan,
                          kMinSubnormal, kMax, val(1), val(-1), val(16383)}) {
        const Bits h = bits_of(ln2_times_log2(hardware(v)));
        const Bits s = bits_of(ln2_times_log2(software(v)));
        tally.check(h == s, [&] { return "log " + text(v) + ": " + text(h) + " vs " + text(s); });
    }
}

} // namespace
} // namespace lnseries
