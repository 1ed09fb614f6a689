/*
 * Writes the results of a run as two separate CSV tables, one for the final sums and one for the
 * samples of the walk. Fields are joined with bare commas and no quoting, so a field text that
 * held a comma or a line end would shift the columns.
 */
#include "command_line/binary64_text.h"
#include "command_line/concat.h"
#include "command_line/formats.h"
#include "dialogue/result_report.h"

namespace lnseries {
namespace {

std::string sum_row(std::string_view name, const std::string& text, const std::string& count,
                    const std::string& deviation, double value)
{
    std::string row(name);
    for (const std::string* field : {&text, &count, &deviation}) row += concat(",", *field);
    return concat(row, ",", hex_text(value), ",", decimal_text(value), "\n");
}

std::string joined(const std::vector<std::string_view>& names)
{
    std::string text;
    // The first name meets an empty text and gets no separator: s1 and s3 ending together give "s1
    // s3".
    for (const std::string_view name : names) text += concat(text.empty() ? "" : " ", name);
    return text;
}

} // namespace

std::string csv_sums(const RunResults& results)
{
    std::string csv = "name,text,count,deviation,hex,decimal\n";
    csv += sum_row("s", sum_text(results.s), "", "", results.s);
    for (int i = 0; i < 3; ++i) {
        const SumResult& sum = results.sums[i];
        csv += sum_row(kSumNames[i], sum_text(sum.value), std::to_string(sum.count),
                       deviation_field(results.s, sum.value), sum.value);
    }
    return csv;
}

std::string csv_samples(const RunResults& results)
{
    std::string csv = "count,sum,deviation,next_term,phase,settled,ends\n";
    for (const SampleRow& row : results.samples) {
        csv += concat(std::to_string(row.count), ",", row.sum, ",", row.deviation, ",");
        // A negative magnitude marks a term that was not formed; its field stays empty between the
        // commas, which keeps the columns in place.
        if (row.next_term >= 0) csv += decimal_text(row.next_term);
        csv += concat(",", phase_name(row.phase), row.settled ? ",1," : ",0,", joined(sums_ending_at(results, row.count)),
                      "\n");
    }
    return csv;
}

} // namespace lnseries
