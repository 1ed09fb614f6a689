#include "dialogue/parameter_entry.h"

#include "console/failure.h"
#include "console/number_reading.h"
#include "dialogue/texts.h"
#include "extended/numeric_fault.h"

#include <cmath>
#include <string_view>

namespace lnseries {
namespace {

void prompt(Console& console, std::string_view text)
{
    console.write(text);
    console.end_of_statement();
    io_check(console);
}

// The store of a typed real into x or E: beyond the binary64 range it
// overflows; an infinite value is stored as it is.
double store_typed(Extended v)
{
    const double d = v.store();
    if (std::isinf(d) && !v.is_inf()) raise_fault(Fault::overflow);
    return d;
}

// A value out of range at end of input would bring the same prompt back for
// ever: the run ends instead.
[[gnu::noinline]] void end_if_input_ended(Console& console)
{
    if (console.at_end()) {
        throw io_failure(kCodeEndOfFile, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
    }
}

double enter_real(Console& console, std::string_view text, bool (*in_range)(double), bool may_end)
{
    for (;;) {
        prompt(console, text);
        const double v = store_typed(read_real(console));
        read_line(console);
        io_check(console);
        if (in_range(v)) return v;
        if (may_end) end_if_input_ended(console);
    }
}

} // namespace

double enter_x(Console& console)
{
    return enter_real(console, texts::kPromptX, [](double x) { return x > -1.0 && x < 1.0; }, false);
}

std::int32_t enter_n(Console& console)
{
    for (;;) {
        prompt(console, texts::kPromptN);
        const std::int32_t n = read_integer(console);
        read_line(console);
        io_check(console);
        if (n > 0) return n;
        end_if_input_ended(console);
    }
}

double enter_e(Console& console)
{
    return enter_real(console, texts::kPromptE, [](double e) { return e > 0.0 && e < 1.0; }, true);
}

} // namespace lnseries
