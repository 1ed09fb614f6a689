#include "extended/numeric_fault.h"

namespace lnseries {

[[gnu::noinline]] void raise_fault(Fault fault)
{
    throw NumericFault{fault, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))};
}

} // namespace lnseries
