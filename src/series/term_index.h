// The term index of the tolerance loops is a 32-bit signed integer, so the
// last term a loop can add is the 2147483647th. A loop that would go past it
// ends with Fault::integer_overflow, raised by the checks below: at every
// term in the reference loop; in the fast loops before the loop starts and
// every kIndexCheckMask + 1 terms within it.
#pragma once

#include "extended/numeric_fault.h"

#include <cstdint>
#include <limits>

namespace lnseries {

inline constexpr std::int32_t kLastTermIndex = std::numeric_limits<std::int32_t>::max();

// The index after k, the term at k having been added; raises
// Fault::integer_overflow when k is the last index and the loop goes on.
inline std::int32_t next_term_index(std::int32_t k)
{
    if (k == kLastTermIndex) [[unlikely]] raise_fault(Fault::integer_overflow);
    return k + 1;
}

// True when every term from the k-th to the last is certain to be greater
// than e in magnitude, a being the stored k-th power (|x| < 1, |a| <= 1,
// k >= 1): the loop would then add them all and pass the last index.
bool runs_past_last_index(double x, double a, std::int32_t k, double e);

// The check a fast loop makes every kIndexCheckMask + 1 terms instead of at
// every term, with a the power of the term just added, next the power of
// term k and k the count of terms added plus one. It only ends the loop with
// the Fault::integer_overflow the loop would reach anyway, and what it
// detects lasts, so finding it some terms late changes nothing.
inline constexpr std::uint32_t kIndexCheckMask = (1U << 20) - 1;
void check_term_index(double x, double a, double next, std::uint32_t k, double e);

} // namespace lnseries
