// The report: a header and four result lines, each one write statement
// followed by the input/output check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lnseries {

class Console;

void write_header(Console& console);
void write_reference_line(Console& console, double s);

// A sum or the reference value as a line of the report writes it.
std::string sum_text(double v);
// |s - sum|, formed as one extended subtraction of the stored values, as a
// sum's line writes it (23 characters, exponent form).
std::string deviation_text(double s, double sum);

// A sum's line: its label, the sum, its term count and |s - sum|, formed as
// one extended subtraction of the stored values. `deviation_label` is
// " |s-s1| = " or one of its sisters.
void write_sum_line(Console& console, std::string_view label, double s, double sum, std::int32_t count,
                    std::string_view deviation_label);

} // namespace lnseries
