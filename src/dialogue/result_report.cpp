/*
 * Turns the binary64 results into the report's lines and writes them to the console. The functions
 * that build text are apart from those that write it, so the same digits can also be drawn. Each
 * write goes through write_line(), which checks for failure before the next line starts.
 */
#include "dialogue/result_report.h"

#include "console/console.h"
#include "console/number_text.h"
#include "dialogue/texts.h"
#include "extended/extended.h"

#include <string>
#include <string_view>

namespace lnseries {
namespace {

constexpr int kSumDecimals = 10;
constexpr int kCountWidth = 3;
constexpr int kDeviationWidth = 23;
// Passed in place of a number of decimals to ask real_text for the exponent form.
constexpr int kExponentForm = -1;

struct SumLabels {
    std::string_view label;
    std::string_view deviation;
};

// Indexed by the sum number less one, so the rows must stay in the order s1, s2, s3.
constexpr SumLabels kSumLabels[] = {
    {texts::kLabelN, texts::kDeviation1},
    {texts::kLabelTolerance, texts::kDeviation2},
    {texts::kLabelContinued, texts::kDeviation3},
};

void write_line(Console& console, const std::string& line)
{
    console.write(line);
    console.write(texts::kLineEnd);
    console.end_of_statement();
    io_check(console);
}

} // namespace

// The fixed form with no blanks ahead.
std::string sum_text(double v) { return real_text(Extended::from_double(v), 0, kSumDecimals); }

std::string deviation_text(double s, double sum)
{
    // Both values widen exactly, so the difference is rounded only once, to 64 bits, before it is
    // formatted; a binary64 subtraction would round to 53 bits and could change the printed
    // digits.
    const Extended deviation = (Extended::from_double(s) - Extended::from_double(sum)).abs();
    return real_text(deviation, kDeviationWidth, kExponentForm);
}

void write_header(Console& console)
{
    write_line(console, std::string(texts::kHeader));
}

std::string reference_line(double s) { return std::string(texts::kLabelExact) + sum_text(s); }

void write_reference_line(Console& console, double s) { write_line(console, reference_line(s)); }

// Precondition: sum_number is 1, 2 or 3.
std::string sum_line(int sum_number, double s, double sum, std::int32_t count)
{
    const SumLabels& labels = kSumLabels[sum_number - 1];
    std::string line(labels.label);
    line += sum_text(sum);
    line += texts::kTerms;
    line += integer_text(count, kCountWidth);
    line += labels.deviation;
    line += deviation_text(s, sum);
    return line;
}

void write_sum_line(Console& console, int sum_number, double s, double sum, std::int32_t count)
{
    write_line(console, sum_line(sum_number, s, sum, count));
}

} // namespace lnseries
