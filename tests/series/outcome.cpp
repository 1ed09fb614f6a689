/*
 * Turns a loop's NumericFault into a value, so that runs can be compared and printed whether they
 * finished or faulted.
 */
#include "series/outcome.h"

#include "extended/extended_bits.h"

#include <cstdio>

namespace lnseries::test {

bool Outcome::operator==(const Outcome& o) const
{
    if (faulted || o.faulted) return faulted == o.faulted && fault == o.fault;
    // Bits tell 0.0 from -0.0, which == on doubles would not.
    return bits(state.sum) == bits(o.state.sum) && bits(state.a) == bits(o.state.a) && state.k == o.state.k;
}

std::string describe(const Outcome& o)
{
    char text[128];
    // %a is exact, so a difference in the last bit shows.
    if (o.faulted)
        std::snprintf(text, sizeof text, "fault %d", static_cast<int>(o.fault));
    else
        std::snprintf(text, sizeof text, "sum %a, a %a, k %d", o.state.sum, o.state.a, o.state.k);
    return text;
}

Outcome outcome(const std::function<ToleranceState()>& loop)
{
    Outcome o;
    // Exceptions of other types pass through to the caller.
    try {
        o.state = loop();
    } catch (const NumericFault& f) {
        o.faulted = true;
        o.fault = f.fault;
    }
    return o;
}

} // namespace lnseries::test
