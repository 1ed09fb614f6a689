// LNSERIES_FAST_CHECK(condition): a check of an invariant of the fast loops
// while they run, on in debug builds (the sanitizer build among them),
// compiled out in the others. Compiled out as well in the file of the
// 32-bit vector loops (LNSERIES_CHAIN_IN_XMM7): their inner loops call
// nothing while the running power is held in xmm7 (avx2_fma_chain.h).
// In context: doc/fast-loops.md, "Where each argument stands".
#pragma once

#if defined(LNSERIES_FAST_CHECKS) && !defined(LNSERIES_CHAIN_IN_XMM7)

namespace lnseries::fast {
// Reports the failed check on the standard error and aborts.
[[noreturn, gnu::cold, gnu::noinline]] void fast_check_failed(const char* condition, const char* file, int line);
} // namespace lnseries::fast

#define LNSERIES_FAST_CHECK(condition)                                                             \
    ((condition) ? static_cast<void>(0) : ::lnseries::fast::fast_check_failed(#condition, __FILE__, __LINE__))

#else

#define LNSERIES_FAST_CHECK(condition) static_cast<void>(0)

#endif
