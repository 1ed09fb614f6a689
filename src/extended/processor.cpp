#include "extended/processor.h"

namespace lnseries::processor {

bool has_avx2_fma()
{
#if defined(LNSERIES_X86)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

} // namespace lnseries::processor
