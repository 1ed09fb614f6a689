/*
 * Turns the operand texts into parameters, or throws a UsageError that names the operand at fault.
 * The count is checked first, then X, N and E in that order, so the message is about the first one
 * that is wrong. For each operand the form of the token is checked before it is parsed, and the
 * range after the value has been read and stored.
 */
#include "command_line/operands.h"

#include "command_line/concat.h"
#include "command_line/usage_error.h"
#include "console/number_reading.h"
#include "dialogue/parameter_entry.h"
#include "dialogue/parameter_ranges.h"
#include "extended/numeric_fault.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace lnseries {
namespace {

constexpr std::string_view kNames[] = {"X", "N", "E"};

void require_three(const std::vector<std::string>& operands)
{
    if (operands.size() > 3) throw UsageError{concat("extra operand ", in_quotes(operands[3]))};
    if (operands.size() == 3) return;
    std::string missing;
    // Operands fill from the left, so the missing ones are the last: with one given, i runs over 1
    // and 2 and the message is "missing operands N E".
    for (std::size_t i = operands.size(); i < 3; ++i) missing += concat(" ", kNames[i]);
    throw UsageError{concat(operands.size() == 2 ? "missing operand" : "missing operands", missing)};
}

std::string named(std::string_view name, const std::string& operand)
{
    return concat(name, ": ", in_quotes(operand));
}

// An operand is one token as a prompt reads it, whole: no separator in it,
// and no more characters than a read takes.
void require_token(std::string_view name, const std::string& operand, std::size_t limit, const char* what)
{
    if (operand.empty() || std::any_of(operand.begin(), operand.end(), [](char c) { return is_separator(c); })) {
        throw UsageError{named(name, operand) + " is not " + what};
    }
    if (operand.size() > limit) {
        throw UsageError{concat(named(name, operand), " is longer than the ", std::to_string(limit),
                                " characters a number is read from")};
    }
}

[[noreturn]] void out_of_range(std::string_view name, const std::string& operand, const char* range)
{
    throw UsageError{named(name, operand) + " is out of range: " + range};
}

// A real operand as the prompts store it, or empty when its value overflows
// on the way (in the scaling or in the store to binary64).
std::optional<double> stored_real(std::string_view name, const std::string& operand)
{
    require_token(name, operand, kRealTokenLimit, "a number");
    try {
        const std::optional<Extended> v = parse_real(operand);
        // This UsageError passes the handler below, which takes only NumericFault, so a text that
        // is no number and a value that overflows stay two different outcomes.
        if (!v) throw UsageError{named(name, operand) + " is not a number"};
        return store_real(*v);
    } catch (const NumericFault&) {
        return std::nullopt;
    }
}

double read_x(const std::string& operand)
{
    const std::optional<double> x = stored_real(kNames[0], operand);
    // An empty result means overflow and gets the same message as any other value outside the
    // range. The test sees the stored double, so a text just below 1 that rounds to 1 is judged as
    // 1.
    if (!x || !x_in_range(*x)) out_of_range(kNames[0], operand, "-1 < X < 1");
    return *x;
}

std::int32_t read_n(const std::string& operand)
{
    require_token(kNames[1], operand, kIntegerTokenLimit, "a 32-bit integer");
    const std::optional<std::int32_t> n = parse_integer(operand);
    if (!n) throw UsageError{named(kNames[1], operand) + " is not a 32-bit integer"};
    if (!n_in_range(*n)) out_of_range(kNames[1], operand, "N > 0");
    return *n;
}

double read_e(const std::string& operand)
{
    const std::optional<double> e = stored_real(kNames[2], operand);
    if (!e || !e_in_range(*e)) out_of_range(kNames[2], operand, "0 < E < 1");
    return *e;
}

} // namespace

Parameters read_operands(const std::vector<std::string>& operands)
{
    // This has to come first: the reads below index the vector without checking its size.
    require_three(operands);
    const double x = read_x(operands[0]);
    const std::int32_t n = read_n(operands[1]);
    const double e = read_e(operands[2]);
    return Parameters{x, n, e};
}

} // namespace lnseries
