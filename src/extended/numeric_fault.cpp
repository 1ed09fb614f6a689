/*
 * Throws every fault from one function kept out of line, so the recorded return address lies in
 * the code that called it.
 */
#include "extended/numeric_fault.h"

#include "extended/processor.h"

namespace lnseries {

[[gnu::noinline]] void raise_fault(Fault fault)
{
    throw NumericFault{fault, LNSERIES_CALLER_ADDRESS()};
}

} // namespace lnseries
