#include "extended/numeric_environment.h"

#include "extended/processor.h"

namespace lnseries {

#if defined(LNSERIES_X86) && !defined(LNSERIES_SOFT_EXTENDED)

void load_numeric_environment()
{
    const std::uint16_t word = kControlWord;
    asm volatile("fclex\n\tfldcw %0" : : "m"(word));
}

std::uint16_t current_control_word()
{
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

#else

// The software extended form rounds to 64 bits and to nearest by
// construction: there is nothing to load.
void load_numeric_environment() {}

std::uint16_t current_control_word() { return 0; }

#endif

} // namespace lnseries
