// The magnitude of a binary64 value, for the fast loops' tests.
// In context: doc/fast-loops.md, "The scalar steps on 32-bit x86".
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace lnseries::fast {
// Each file that builds fast loops gets its own copy, built for its own
// processor options.
namespace {

// |v|, bit for bit as std::fabs. On 32-bit x86, GCC forms std::fabs of a
// value that it also keeps in memory on the x87 unit (a store, a load, fabs
// and a store again, before the SSE comparison loads it), even with SSE
// arithmetic: two trips through memory on the path of every test. There
// the sign is cut off with a vector mask, which keeps the value in an SSE
// register; elsewhere std::fabs is that already.
inline double magnitude(double v)
{
#if defined(__i386__) && defined(__SSE2__)
    using Doubles = double __attribute__((vector_size(16)));
    using Bits = std::uint64_t __attribute__((vector_size(16)));
    constexpr std::uint64_t kAllButSign = ~(std::uint64_t{1} << 63);
    const Doubles value = {v, 0.0};
    return std::bit_cast<Doubles>(std::bit_cast<Bits>(value) & Bits{kAllButSign, 0})[0];
#else
    return std::fabs(v);
#endif
}

} // namespace
} // namespace lnseries::fast
