/*
 * Reads the argument list into a request and its options by way of CLI11. Arguments that the
 * parser would misread are swapped for marks before the parse, and the texts taken from its
 * results go through given_back to recover them. Arguments with non-ASCII bytes are refused first,
 * which keeps the marks unambiguous. Names of formats and encodings are checked only after the
 * parse, and only for a request to run.
 */
#include "command_line/options.h"

#include "command_line/concat.h"
#include "command_line/usage_error.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace lnseries {
namespace {

// CLI11 takes an argument that starts with "-" and a digit for an operand,
// but "-" and a point for an option. Such an argument goes to the parser as
// "-0", this mark and its position, and is given back after it: the mark is
// not ASCII, so no argument that gets this far holds it.
constexpr std::string_view kOperandMark = "-0\x80";

bool starts_as_operand_the_parser_misses(const std::string& argument)
{
    return argument.size() >= 2 && argument[0] == '-' && argument[1] == '.';
}

// The arguments as CLI11 parses a vector of them: last first.
std::vector<std::string> for_parser(const std::vector<std::string>& arguments)
{
    std::vector<std::string> reversed;
    // The comparison comes before the decrement, so the body sees the last index down to 0 and an
    // empty list gives no pass. For "-.25", "10", "1e-3" the result is "1e-3", "10" and the mark
    // followed by "0".
    for (std::size_t i = arguments.size(); i-- > 0;) {
        const std::string& a = arguments[i];
        reversed.push_back(starts_as_operand_the_parser_misses(a) ? std::string(kOperandMark) + std::to_string(i) : a);
    }
    return reversed;
}

std::string given_back(const std::string& parsed, const std::vector<std::string>& arguments)
{
    if (!parsed.starts_with(kOperandMark)) return parsed;
    // The digits after the mark are an index, so `arguments` must be the same list, in the same
    // order, that for_parser was given.
    return arguments[std::stoul(parsed.substr(kOperandMark.size()))];
}

void require_ascii(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        const bool ascii = std::all_of(arguments[i].begin(), arguments[i].end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) throw UsageError{concat("argument ", std::to_string(i + 1), " is not ASCII")};
    }
}

Format format_named(const std::string& name)
{
    if (name == "text") return Format::text;
    if (name == "csv") return Format::csv;
    if (name == "json") return Format::json;
    throw UsageError{concat("invalid format ", in_quotes(name), ": text, csv or json")};
}

bool is_cp1251(std::string name)
{
    // Case does not matter here, unlike in format names: "UTF-8" is accepted. The lambda takes
    // unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "utf-8") return false;
    if (name == "cp1251") return true;
    throw UsageError{concat("invalid encoding ", in_quotes(name), ": utf-8 or cp1251")};
}

// CLI11's own words for the rarer errors, kept to one line.
std::string one_line(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments)
{
    require_ascii(arguments);

    CLI::App app;
    // Called without a name, this removes CLI11's built-in help flag, so that -h and --help can be
    // defined below as plain flags.
    app.set_help_flag();
    app.allow_windows_style_options(false);
    bool help = false;
    bool version = false;
    std::string format = "text";
    std::string encoding = "utf-8";
    CommandLine line;
    app.add_flag("-h,--help", help)->disable_flag_override();
    app.add_flag("-V,--version", version)->disable_flag_override();
    // A repeated option is no error; the last value given wins.
    app.add_option("-f,--format", format)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--samples", line.options.samples)->disable_flag_override();
    app.add_option("--encoding", encoding)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--crlf", line.options.crlf)->disable_flag_override();
    app.add_option("operands", line.options.operands);

    std::vector<std::string> parsed = for_parser(arguments);
    try {
        app.parse(parsed);
    } catch (const CLI::ExtrasError&) {
        // ExtrasError derives from ParseError, so this handler must stand before the general one.
        throw UsageError{concat("unknown option ", in_quotes(given_back(app.remaining().front(), arguments)))};
    } catch (const CLI::ParseError& e) {
        throw UsageError{one_line(e.what())};
    }
    if (help) line.request = Request::help;
    else if (version) line.request = Request::version;
    // Returning before the values are checked lets "--help --format=xml" still give the help. An
    // unknown option beside --help has already thrown during the parse.
    if (line.request != Request::run) return line;

    for (std::string& operand : line.options.operands) operand = given_back(operand, arguments);
    line.options.format = format_named(given_back(format, arguments));
    line.options.cp1251 = is_cp1251(given_back(encoding, arguments));
    if (line.options.samples && line.options.format == Format::text) {
        throw UsageError{"--samples needs --format=csv or --format=json"};
    }
    return line;
}

bool asks_for_crlf(const std::vector<std::string>& arguments)
{
    // Arguments behind "--" are operands, so the search stops there. Without "--" this is the end
    // of the list, and a search that finds nothing returns the same position.
    const auto options_end = std::find(arguments.begin(), arguments.end(), "--");
    return std::find(arguments.begin(), options_end, "--crlf") != options_end;
}

} // namespace lnseries
