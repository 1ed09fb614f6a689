/*
 * Prints the failed condition with its file and line, then aborts; compiled only where
 * LNSERIES_FAST_CHECKS is defined.
 */
#include "series/fast/debug_check.h"

#include <cstdio>
#include <cstdlib>

#if defined(LNSERIES_FAST_CHECKS)

namespace lnseries::fast {

void fast_check_failed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: fast loop check failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace lnseries::fast

#endif
