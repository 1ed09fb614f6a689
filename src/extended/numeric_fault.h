// Floating-point and integer faults of the run. The numeric environment
// keeps the hardware's exception flags masked; the operations of the program
// that can fault check their results and raise the fault here instead, so
// that the run ends at the faulting operation on every processor.
#pragma once

#include <cstdint>

namespace lnseries {

enum class Fault {
    overflow,         // a result beyond the range of its format
    zero_divide,      // a finite non-zero value divided by zero
    invalid_op,       // an operation without a meaningful result
    integer_overflow, // a term index that would pass 2147483647
};

struct NumericFault {
    Fault fault;
    std::uintptr_t address; // code address just after the faulting call
};

// Throws NumericFault with the caller's return address as its location.
[[noreturn]] void raise_fault(Fault fault);

// An operation or a store whose result is infinite although its operand was
// not has overflowed: raises the overflow fault.
inline void check_overflow(bool operand_is_inf, bool result_is_inf)
{
    if (result_is_inf && !operand_is_inf) raise_fault(Fault::overflow);
}

} // namespace lnseries
