// The report: a header and four result lines, each one write statement
// followed by the input/output check.
#pragma once

#include <cstdint>
#include <string_view>

namespace lnseries {

class Console;

void write_header(Console& console);
void write_reference_line(Console& console, double s);

// A sum's line: its label, the sum, its term count and |s - sum|, formed as
// one extended subtraction of the stored values. `deviation_label` is
// " |s-s1| = " or one of its sisters.
void write_sum_line(Console& console, std::string_view label, double s, double sum, std::int32_t count,
                    std::string_view deviation_label);

} // namespace lnseries
