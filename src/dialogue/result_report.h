// The report: a header and four result lines, each one write statement
// followed by the input/output check.
#pragma once

#include <cstdint>
#include <string>

namespace lnseries {

class Console;

void write_header(Console& console);
void write_reference_line(Console& console, double s);

// A sum or the reference value as a line of the report writes it.
std::string sum_text(double v);
// |s - sum|, formed as one extended subtraction of the stored values, as a
// sum's line writes it (23 characters, exponent form).
std::string deviation_text(double s, double sum);

// The line of the reference value, without its line end.
std::string reference_line(double s);

// The line of sum 1, 2 or 3 (s1, s2, s3), without its line end: its label,
// the sum, its term count and |s - sum|.
std::string sum_line(int sum_number, double s, double sum, std::int32_t count);

// The same line as one write statement, followed by the check.
void write_sum_line(Console& console, int sum_number, double s, double sum, std::int32_t count);

} // namespace lnseries
