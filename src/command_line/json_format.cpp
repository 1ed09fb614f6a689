/*
 * Builds the JSON document by joining finished pieces: the parameters, then the sums, then the
 * samples if asked for, with each sum and sample on a line of its own. The pieces carry no
 * separators themselves; the function that joins them puts the commas in.
 */
#include "command_line/binary64_text.h"
#include "command_line/concat.h"
#include "command_line/formats.h"
#include "dialogue/result_report.h"

namespace lnseries {
namespace {

// Every text here is ASCII without quotes or backslashes: numbers and names.
std::string string_value(std::string_view text) { return concat("\"", text, "\""); }

// `count` and `deviation` are inserted as they stand, so the caller passes finished JSON: a
// number, a string already in quotes, or null for s, which has neither.
std::string sum_object(std::string_view name, double value, const std::string& count, const std::string& deviation)
{
    return concat("  {\"name\": ", string_value(name), ", \"text\": ", string_value(sum_text(value)),
                  ", \"count\": ", count, ", \"deviation\": ", deviation, ", \"hex\": ", string_value(hex_text(value)),
                  ", \"decimal\": ", string_value(decimal_text(value)), "}");
}

std::string names_array(const std::vector<std::string_view>& names)
{
    std::string text;
    for (const std::string_view name : names) text += concat(text.empty() ? "" : ", ", string_value(name));
    return concat("[", text, "]");
}

std::string sample_object(const RunResults& results, const SampleRow& row)
{
    // next_term goes out as a bare number, or as null when it is negative, that is, not formed.
    // The sum and the deviation are quoted strings, which keep the report's own text.
    return concat("  {\"count\": ", std::to_string(row.count), ", \"sum\": ", string_value(row.sum),
                  ", \"deviation\": ", string_value(row.deviation),
                  ", \"next_term\": ", row.next_term >= 0 ? decimal_text(row.next_term) : std::string("null"),
                  ", \"phase\": ", string_value(phase_name(row.phase)), ", \"settled\": ", row.settled ? "true" : "false",
                  ", \"ends\": ", names_array(sums_ending_at(results, row.count)), "}");
}

// Items one a line, between the brackets of a member of the document.
template <class Items, class Item>
std::string array_member(std::string_view name, const Items& items, Item item)
{
    std::string text = concat(" ", string_value(name), ": [");
    // The text before the coming item: a line end for the first, a comma and a line end from then
    // on. So no comma follows the last item, which JSON forbids, and an empty list still gives a
    // valid array.
    const char* separator = "\n";
    for (const auto& i : items) {
        text += concat(separator, item(i));
        separator = ",\n";
    }
    return text + "\n ]";
}

} // namespace

std::string json_document(const RunResults& results, bool with_samples)
{
    const Parameters& p = results.parameters;
    std::string json = concat("{\"x\": ", decimal_text(p.x), ", \"n\": ", std::to_string(p.n), ", \"e\": ",
                              decimal_text(p.e), ",\n");
    std::vector<std::string> sums{sum_object("s", results.s, "null", "null")};
    for (int i = 0; i < 3; ++i) {
        const SumResult& sum = results.sums[i];
        sums.push_back(sum_object(kSumNames[i], sum.value, std::to_string(sum.count),
                                  string_value(deviation_field(results.s, sum.value))));
    }
    json += array_member("sums", sums, [](const std::string& s) { return s; });
    if (with_samples) {
        // The comma between the two members is written only here, since without samples just the
        // closing brace may follow the sums.
        json += concat(",\n", array_member("samples", results.samples,
                                            [&](const SampleRow& row) { return sample_object(results, row); }));
    }
    return json + "}\n";
}

} // namespace lnseries
