// Every acceptance case as a command line: the tokens that the dialogue
// accepts at its prompts, given as X, N and E after "--", give the report's four lines
// (in UTF-8 with LF, and with --encoding=cp1251 --crlf byte for byte); each
// token that it refuses, for its range or as no number, is a usage error
// naming the operand.
#include "command_line/concat.h"
#include "console/console.h"
#include "console/fake_system.h"
#include "console/number_reading.h"
#include "dialogue/parameter_entry.h"
#include "dialogue/parameter_ranges.h"
#include "e2e/acceptance_cases.h"
#include "e2e/cp1251_text.h"
#include "e2e/expected_bytes.h"
#include "e2e/process.h"
#include "extended/numeric_environment.h"
#include "extended/numeric_fault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace lnseries::test {
namespace {

const std::vector<AcceptanceCase>& all_cases()
{
    static const std::vector<AcceptanceCase> cases = load_acceptance_cases(LNSERIES_ACCEPTANCE_FILE);
    return cases;
}

const char* const kNames[] = {"X", "N", "E"};
const char* const kRanges[] = {"-1 < X < 1", "N > 0", "0 < E < 1"};

// A token the dialogue refused at prompt `operand` (0 to 2), and the
// command line's message for it.
struct Refused {
    int operand;
    std::string token;
    std::string message;
};

// What the dialogue made of a case's input, prompt by prompt.
struct Entry {
    std::vector<std::string> accepted; // the tokens of X, N and E it accepted
    std::vector<Refused> refused;      // each token once
};

bool is_ascii(const std::string& token)
{
    return std::all_of(token.begin(), token.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The message for a token at prompt `operand`, or none when it is accepted;
// `repeats` tells whether the prompt comes again (a value out of range) or
// the run ends (no number, or a value too large even for the store).
std::optional<std::string> refusal(int operand, const std::string& token, bool& repeats)
{
    const std::string named = std::string(kNames[operand]) + ": '" + token + "' ";
    repeats = false;
    if (operand == 1) {
        const std::optional<std::int32_t> n = parse_integer(token);
        if (!n) return named + "is not a 32-bit integer";
        repeats = true;
        if (!n_in_range(*n)) return named + "is out of range: " + kRanges[1];
        return std::nullopt;
    }
    try {
        const std::optional<Extended> v = parse_real(token);
        if (!v) return named + "is not a number";
        const double stored = store_real(*v);
        repeats = true;
        if (!(operand == 0 ? x_in_range(stored) : e_in_range(stored))) return named + "is out of range: " + kRanges[operand];
        return std::nullopt;
    } catch (const NumericFault&) {
        return named + "is out of range: " + kRanges[operand];
    }
}

// The prompts, token by token, through the program's own reading of
// standard input; stops at end of input, which has no command line.
Entry enter(const std::string& input)
{
    load_numeric_environment();
    FakeSystem system;
    system.input = input;
    Console console(system);
    Entry entry;
    for (int operand = 0; operand < 3; ++operand) {
        for (;;) {
            const std::string token = read_token(console, operand == 1 ? kIntegerTokenLimit : kRealTokenLimit);
            read_line(console);
            if (token.empty()) return entry;
            bool repeats = false;
            const std::optional<std::string> message = refusal(operand, token, repeats);
            if (!message) {
                entry.accepted.push_back(token);
                break;
            }
            // A prompt that repeats for the same token asks one question.
            const bool asked = std::any_of(entry.refused.begin(), entry.refused.end(), [&](const Refused& r) {
                return r.operand == operand && r.token == token;
            });
            if (!asked) entry.refused.push_back({operand, token, *message});
            if (!repeats) return entry;
        }
    }
    return entry;
}

// The four result lines of a dialogue's output.
std::string report_lines(const std::string& out)
{
    const std::size_t header = out.rfind(kHeader);
    return header == std::string::npos ? "" : out.substr(header + kHeader.size());
}

// The operands after "--": a token such as -$FFFFFFFF, which the N prompt
// reads as 1, is an option before it.
RunResult run_with(std::vector<std::string> options, const std::vector<std::string>& operands)
{
    RunOptions o;
    o.arguments = std::move(options);
    o.arguments.push_back("--");
    o.arguments.insert(o.arguments.end(), operands.begin(), operands.end());
    return run_program(o);
}

class CommandLineAcceptanceTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CommandLineAcceptanceTest, AsTheDialogue)
{
    const AcceptanceCase& c = all_cases().at(GetParam());
    const Entry entry = enter(c.stdin_bytes);
    for (const Refused& refused : entry.refused) {
        if (!is_ascii(refused.token) && launched_by_wine()) continue; // wine reads bytes that are not UTF-8 its own way
        std::vector<std::string> arguments = {"0.5", "5", "0.001"};
        arguments[refused.operand] = refused.token;
        const RunResult r = run_with({}, arguments);
        EXPECT_EQ(r.exit_code, 2) << refused.token;
        EXPECT_EQ(r.out, "");
        const std::string message = is_ascii(refused.token)
                                        ? refused.message
                                        : concat("argument ", std::to_string(refused.operand + 2), " is not ASCII"); // after "--"
        EXPECT_EQ(r.err, "lnseries: " + message + "\nTry 'lnseries --help'.\n");
    }
    if (entry.accepted.size() < 3) return;

    EXPECT_EQ(c.exit_code, 0);
    std::vector<std::string> lines;
    for (const std::string& out : c.accepted_stdout) lines.push_back(report_lines(out));
    const RunResult utf8 = run_with({}, entry.accepted);
    EXPECT_EQ(utf8.exit_code, 0);
    EXPECT_EQ(utf8.err, "");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return utf8_lf(l) == utf8.out; }))
        << utf8.out << "expected:\n" << utf8_lf(lines[0]);

    const RunResult bytes = run_with({"--encoding=cp1251", "--crlf"}, entry.accepted);
    EXPECT_EQ(bytes.exit_code, 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), bytes.out), lines.end());
}

// Every case that the dialogue runs to its end has its command line.
TEST(CommandLineAcceptanceCountTest, EveryCompleteRunHasItsCommandLine)
{
    std::size_t complete = 0, runs = 0;
    for (const AcceptanceCase& c : all_cases()) {
        if (c.exit_code == 0) ++complete;
        if (enter(c.stdin_bytes).accepted.size() == 3) ++runs;
    }
    EXPECT_GT(complete, 60U);
    EXPECT_EQ(runs, complete);
}

std::vector<std::size_t> case_indices()
{
    std::vector<std::size_t> indices(all_cases().size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    return indices;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineAcceptanceTest, ::testing::ValuesIn(case_indices()),
                         [](const auto& info) { return concat("case", std::to_string(info.param)); });

} // namespace
} // namespace lnseries::test
