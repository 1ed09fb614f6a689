#include "dialogue/parameter_entry.h"

#include "console/console.h"
#include "console/failure.h"
#include "console/number_reading.h"
#include "dialogue/parameter_ranges.h"
#include "dialogue/texts.h"
#include "extended/numeric_fault.h"
#include "extended/processor.h"

#include <cmath>
#include <string_view>

namespace lnseries {
namespace {

double read_stored_real(Console& console) { return store_real(read_real(console)); }

[[gnu::noinline]] void end_if_input_ended(Console& console)
{
    if (console.at_end()) throw io_failure(kCodeEndOfFile, LNSERIES_CALLER_ADDRESS());
}

// One prompt, repeated until the value read is in range: the prompt
// statement, the read statement (the number, its store, the rest of the
// line), each followed by the check.
template <class Value, class Read, class InRange>
Value enter(Console& console, std::string_view text, Read read, InRange in_range)
{
    for (;;) {
        console.write(text);
        console.end_of_statement();
        io_check(console);
        const Value v = read(console);
        read_line(console);
        io_check(console);
        if (in_range(v)) return v;
        // Once input has ended every read gives 0. Where 0 is in range the
        // next round accepts it; where it is not, the prompt would come back
        // for ever, and the run ends instead: only then, and only once input
        // has ended.
        if (!in_range(Value{0})) end_if_input_ended(console);
    }
}

} // namespace

double store_real(const Extended& v)
{
    const double stored = v.store();
    check_overflow(v.is_inf(), std::isinf(stored));
    return stored;
}

double enter_x(Console& console)
{
    return enter<double>(console, texts::kPromptX, read_stored_real, x_in_range);
}

std::int32_t enter_n(Console& console)
{
    return enter<std::int32_t>(console, texts::kPromptN, read_integer, n_in_range);
}

double enter_e(Console& console)
{
    return enter<double>(console, texts::kPromptE, read_stored_real, e_in_range);
}

} // namespace lnseries
