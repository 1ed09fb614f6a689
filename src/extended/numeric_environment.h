// The numeric environment of the run: 64-bit significand, rounding to
// nearest with ties to even, loaded once at start-up before the first prompt.
#pragma once

#include <cstdint>

namespace lnseries {

// Precision and rounding fields as the program runs with them. The three
// fault exceptions stay masked in hardware: the program checks the
// operations that can raise them (see numeric_fault.h).
inline constexpr std::uint16_t kControlWord = 0x133F;

void load_numeric_environment();

// The control word in force now; 0 where the processor has none.
std::uint16_t current_control_word();

} // namespace lnseries
