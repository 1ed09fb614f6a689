// The program with arguments: argument lines and their exact standard
// output, standard error and exit status, against the real executable.
#include "command_line/concat.h"
#include "e2e/cp1251_text.h"
#include "e2e/expected_bytes.h"
#include "e2e/process.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace lnseries::test {
namespace {

using Arguments = std::vector<std::string>;

// Second line of the usage errors, added by usage_error. It ends in a bare LF, so the row that
// asks for --crlf spells out its own text instead.
const std::string kHint = "Try 'lnseries --help'.\n";
// The four result lines of x = 0.5, N = 5, E = 0.001 as the dialogue writes them.
const std::string kLinesHalf = kReportHalf.substr(kHeader.size());

// Row s is the reference the deviations are taken from, so its count and deviation stay empty. s1
// is the sum of N = 5 terms: 0.5 - 0.125 + 0.0416667 - 0.015625 + 0.00625 = 0.4072916667, which is
// 0.0018265586 from s. s2 stops at 7 terms because the seventh, 0.001116, is above E and the
// eighth, 0.000488, is not; s3 does the same against E / 10 and stops at 9. The last two columns
// give the unrounded double, in hexadecimal and in 17 digits.
const std::string kCsvHalf = "name,text,count,deviation,hex,decimal\n"
                             "s,0.4054651081,,,0x1.9f323ecbf984cp-2,0.40546510810816438\n"
                             "s1,0.4072916667,5,1.82655855850228E-0003,0x1.a111111111111p-2,0.40729166666666666\n"
                             "s2,0.4058035714,7,3.38463320407045E-0004,0x1.9f8af8af8af8bp-2,0.40580357142857143\n"
                             "s3,0.4055323041,9,6.71959592959404E-0005,0x1.9f43dc3dc3dc4p-2,0.40553230406746033\n";

// Every sample of x = 0.5, N = 5, E = 0.001: the walk to N, then s2's loop
// to 7 terms and s3's to 9; the term after k is 2^-(k+1) / (k+1).
const std::string kCsvSamplesHalf = "count,sum,deviation,next_term,phase,settled,ends\n"
                                    "1,0.5000000000,9.45348918918356E-0002,0.125,walk,0,\n"
                                    "2,0.3750000000,3.04651081081644E-0002,0.041666666666666664,walk,0,\n"
                                    "3,0.4166666667,1.12015585585023E-0002,0.015625,walk,0,\n"
                                    "4,0.4010416667,4.42344144149770E-0003,0.0062500000000000003,walk,0,\n"
                                    "5,0.4072916667,1.82655855850228E-0003,0.0026041666666666665,walk,0,s1\n"
                                    "6,0.4046875000,7.77608108164407E-0004,0.0011160714285714285,s2,0,\n"
                                    "7,0.4058035714,3.38463320407045E-0004,0.00048828125,s2,0,s2\n"
                                    "8,0.4053152902,1.49817929592955E-0004,0.00021701388888888888,s3,0,\n"
                                    "9,0.4055323041,6.71959592959404E-0005,9.7656250000000005e-05,s3,0,s3\n";

// The values of kCsvHalf as one JSON object: fields empty there are null here, and text,
// deviation, hex and decimal are strings, so that trailing zeros and the exponent's form survive a
// JSON reader. Without --samples the object closes right after the sums and has no "samples" key.
const std::string kJsonHalf =
    "{\"x\": 0.5, \"n\": 5, \"e\": 0.001,\n"
    " \"sums\": [\n"
    "  {\"name\": \"s\", \"text\": \"0.4054651081\", \"count\": null, \"deviation\": null, "
    "\"hex\": \"0x1.9f323ecbf984cp-2\", \"decimal\": \"0.40546510810816438\"},\n"
    "  {\"name\": \"s1\", \"text\": \"0.4072916667\", \"count\": 5, \"deviation\": \"1.82655855850228E-0003\", "
    "\"hex\": \"0x1.a111111111111p-2\", \"decimal\": \"0.40729166666666666\"},\n"
    "  {\"name\": \"s2\", \"text\": \"0.4058035714\", \"count\": 7, \"deviation\": \"3.38463320407045E-0004\", "
    "\"hex\": \"0x1.9f8af8af8af8bp-2\", \"decimal\": \"0.40580357142857143\"},\n"
    "  {\"name\": \"s3\", \"text\": \"0.4055323041\", \"count\": 9, \"deviation\": \"6.71959592959404E-0005\", "
    "\"hex\": \"0x1.9f43dc3dc3dc4p-2\", \"decimal\": \"0.40553230406746033\"}\n"
    " ]}\n";

// x = 0.5, N = 2, E = 0.25: the first term is s2 (the second, 1/8, is not
// above E), s3 takes terms to the third.
const std::string kJsonSamplesTie =
    "{\"x\": 0.5, \"n\": 2, \"e\": 0.25,\n"
    " \"sums\": [\n"
    "  {\"name\": \"s\", \"text\": \"0.4054651081\", \"count\": null, \"deviation\": null, "
    "\"hex\": \"0x1.9f323ecbf984cp-2\", \"decimal\": \"0.40546510810816438\"},\n"
    "  {\"name\": \"s1\", \"text\": \"0.3750000000\", \"count\": 2, \"deviation\": \"3.04651081081644E-0002\", "
    "\"hex\": \"0x1.8p-2\", \"decimal\": \"0.375\"},\n"
    "  {\"name\": \"s2\", \"text\": \"0.5000000000\", \"count\": 1, \"deviation\": \"9.45348918918356E-0002\", "
    "\"hex\": \"0x1p-1\", \"decimal\": \"0.5\"},\n"
    "  {\"name\": \"s3\", \"text\": \"0.4166666667\", \"count\": 3, \"deviation\": \"1.12015585585023E-0002\", "
    "\"hex\": \"0x1.aaaaaaaaaaaabp-2\", \"decimal\": \"0.41666666666666669\"}\n"
    " ],\n"
    " \"samples\": [\n"
    "  {\"count\": 1, \"sum\": \"0.5000000000\", \"deviation\": \"9.45348918918356E-0002\", \"next_term\": 0.125, "
    "\"phase\": \"walk\", \"settled\": false, \"ends\": [\"s2\"]},\n"
    "  {\"count\": 2, \"sum\": \"0.3750000000\", \"deviation\": \"3.04651081081644E-0002\", "
    "\"next_term\": 0.041666666666666664, \"phase\": \"walk\", \"settled\": false, \"ends\": [\"s1\"]},\n"
    "  {\"count\": 3, \"sum\": \"0.4166666667\", \"deviation\": \"1.12015585585023E-0002\", \"next_term\": 0.015625, "
    "\"phase\": \"s3\", \"settled\": false, \"ends\": [\"s3\"]}\n"
    " ]}\n";

// The worked example x = -0.5, N = 3, E = 0.1, in UTF-8.
const std::string kLinesMinusHalf = "Точная:        -0.6931471806\n"
                                    "Для N:         -0.6666666667 слагаемых:   3 |s-s1| =  2.64805138932787E-0002\n"
                                    "С учетом Е:    -0.6250000000 слагаемых:   2 |s-s2| =  6.81471805599453E-0002\n"
                                    "С учетом Е/10: -0.6822916667 слагаемых:   4 |s-s3| =  1.08555138932786E-0002\n";

// Changes line ends only and leaves the other bytes as they are, so CP1251 text stays CP1251;
// utf8_lf also recodes. Example: "a\r\nb" becomes "a\nb", and a CR with no LF after it is kept.
std::string with_lf(const std::string& crlf)
{
    std::string lf;
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        // Only the CR of a pair is skipped; its LF is copied on the next pass. At the last index
        // compare has a single byte to look at, which cannot equal the pair, so that byte is
        // copied.
        if (crlf.compare(i, 2, "\r\n") != 0) lf += crlf[i];
    }
    return lf;
}

// The reverse of with_lf. The input must have bare LF line ends: a CR LF already there would
// become CR CR LF.
std::string with_crlf(const std::string& lf)
{
    std::string crlf;
    // Both arms are strings because the conditional needs one type for a two-byte line end and a
    // single byte.
    for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

// The whole standard error of a refused command line: the message line, then kHint. The tests
// compare it for equality, so further output there would fail them.
std::string usage_error(const std::string& message) { return "lnseries: " + message + "\n" + kHint; }

// One row of the table below: a command line and all that can be seen of its run. The texts are
// compared whole, byte for byte.
struct CommandLineCase {
    // Becomes the last part of the test's name, so GoogleTest needs it unique in the table and
    // made of letters, digits and underscores.
    const char* name;
    // Starts with the first argument after the program's name, in command line order.
    Arguments arguments;
    // Bytes in the encoding and with the line ends that the row's options ask for. Not empty for a
    // run that fails after it has written some lines.
    std::string out;
    std::string err;
    // 0 for a run that succeeds, 1 for one that fails after its command line was accepted, 2 for a
    // command line that is refused.
    int exit_code;

    // GoogleTest finds this by argument-dependent lookup and prints the name for the parameter,
    // where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// Runs the program once per row, with the RunOptions other than the arguments left at their
// defaults. The checks are EXPECT, so a wrong output still lets the message and the exit status be
// reported, which usually tell why.
TEST_P(CommandLineTest, Output)
{
    const CommandLineCase& c = GetParam();
    RunOptions o;
    o.arguments = c.arguments;
    const RunResult r = run_program(o);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.exit_code);
}

// The operands behind the constants named Half: X = 0.5, N = 5, E = 0.001. Changing one of them
// means working out those expected texts anew.
const Arguments kHalf = {"0.5", "5", "0.001"};

// Joins two argument lists in order, so a row can put options before or after the operands:
// with(kHalf, {"-f", "csv"}) gives 0.5 5 0.001 -f csv. The head is taken by value, which leaves
// kHalf unchanged for the other rows.
Arguments with(Arguments head, const Arguments& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Many rows sit on an edge. A minus before a digit or a point starts an operand, but -$1 is taken
// as an option. 65 zeros are one character more than a number is read from, and 2147483648 is one
// more than a 32-bit integer holds. $80000000 does fit, as -2147483648, so it fails on range and
// not on form. -0.99999999999999995 lies nearer to -1 than to the next double, so it is stored as
// -1 and refused. 1e-400 is below the smallest subnormal double and is stored as zero, outside 0 <
// E.
INSTANTIATE_TEST_SUITE_P(
    Runs, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Version", {"--version"}, "lnseries " LNSERIES_PROJECT_VERSION "\n", "", 0},
        CommandLineCase{"VersionShort", {"-V"}, "lnseries " LNSERIES_PROJECT_VERSION "\n", "", 0},
        CommandLineCase{"Text", kHalf, utf8_lf(kLinesHalf), "", 0},
        CommandLineCase{"TextOfANegativeX", {"-0.5", "3", "0.1"}, kLinesMinusHalf, "", 0},
        CommandLineCase{"TextOfANegativeXWithAPoint", {"-.5", "3", "0.1"}, kLinesMinusHalf, "", 0},
        CommandLineCase{"OperandsAfterTheEndOfOptions", {"--", "-0.5", "3", "0.1"}, kLinesMinusHalf, "", 0},
        CommandLineCase{"HexadecimalN", {"0.5", "x5", "0.001"}, utf8_lf(kLinesHalf), "", 0},
        CommandLineCase{"TheDialoguesBytes", with({"--encoding=cp1251", "--crlf"}, kHalf), kLinesHalf, "", 0},
        CommandLineCase{"Cp1251WithLf", with({"--encoding", "CP1251"}, kHalf), with_lf(kLinesHalf), "", 0},
        CommandLineCase{"Utf8WithCrLf", with({"--crlf"}, kHalf), with_crlf(utf8_lf(kLinesHalf)), "", 0},
        CommandLineCase{"Csv", with({"--format=csv"}, kHalf), kCsvHalf, "", 0},
        CommandLineCase{"CsvShortOptionAfterTheOperands", with(kHalf, {"-f", "csv"}), kCsvHalf, "", 0},
        CommandLineCase{"CsvSamples", with({"-fcsv", "--samples"}, kHalf), kCsvSamplesHalf, "", 0},
        CommandLineCase{"Json", with({"--format", "json"}, kHalf), kJsonHalf, "", 0},
        CommandLineCase{"JsonSamples", {"--format=json", "--samples", "0.5", "2", "0.25"}, kJsonSamplesTie, "", 0},
        CommandLineCase{"TheLastFormatCounts", with({"--format=json", "--format=csv"}, kHalf), kCsvHalf, "", 0},
        // A run that fails: the continuation would pass the last term index
        // (E / 10 stored as zero, the power settled at a subnormal).
        CommandLineCase{"TermIndexPastItsRange", {"0.9", "1", "4.9406564584124654e-324"},
                        "Точная:        0.6418538862\n"
                        "Для N:         0.9000000000 слагаемых:   1 |s-s1| =  2.58146113827605E-0001\n"
                        "С учетом Е:    0.6418538862 слагаемых: 6981 |s-s2| =  1.22124532708767E-0015\n",
                        "lnseries: s3: the term index would pass 2147483647\n", 1},
        CommandLineCase{"TermIndexPastItsRangeWritesNoCsv", {"-f", "csv", "0.9", "1", "4.9406564584124654e-324"}, "",
                        "lnseries: s3: the term index would pass 2147483647\n", 1},
        // Command lines that ask for no run.
        CommandLineCase{"UnknownOption", with({"--foo"}, kHalf), "", usage_error("unknown option '--foo'"), 2},
        CommandLineCase{"UnknownShortOption", with({"-x"}, kHalf), "", usage_error("unknown option '-x'"), 2},
        CommandLineCase{"MinusAndNoDigitIsAnOption", {"-$1", "5", "0.001"}, "", usage_error("unknown option '-$1'"), 2},
        CommandLineCase{"UnknownFormat", with({"--format=xml"}, kHalf), "",
                        usage_error("invalid format 'xml': text, csv or json"), 2},
        CommandLineCase{"FormatWithoutItsValue", {"-f"}, "", usage_error("--format: 1 required TEXT missing"), 2},
        CommandLineCase{"UnknownEncoding", with({"--encoding=koi8-r"}, kHalf), "",
                        usage_error("invalid encoding 'koi8-r': utf-8 or cp1251"), 2},
        CommandLineCase{"SamplesAsText", with({"--samples"}, kHalf), "",
                        usage_error("--samples needs --format=csv or --format=json"), 2},
        CommandLineCase{"NoOperands", {"--format=csv"}, "", usage_error("missing operands X N E"), 2},
        CommandLineCase{"TwoOperands", {"0.5", "5"}, "", usage_error("missing operand E"), 2},
        CommandLineCase{"FourOperands", with(kHalf, {"7"}), "", usage_error("extra operand '7'"), 2},
        CommandLineCase{"DecimalComma", {"0,5", "5", "0.001"}, "", usage_error("X: '0,5' is not a number"), 2},
        CommandLineCase{"EmptyOperand", {"", "5", "0.001"}, "", usage_error("X: '' is not a number"), 2},
        CommandLineCase{"TwoNumbersInOneOperand", {"0.5 3", "5", "0.001"}, "",
                        usage_error("X: '0.5 3' is not a number"), 2},
        CommandLineCase{"ControlCharacterShownEscaped", {"0.5", "5", "0.001\t"}, "",
                        usage_error("E: '0.001\\x09' is not a number"), 2},
        CommandLineCase{"LongerThanARead", {std::string(65, '0'), "5", "0.001"}, "",
                        usage_error(concat("X: '", std::string(65, '0'),
                                           "' is longer than the 64 characters a number is read from")),
                        2},
        CommandLineCase{"RealN", {"0.5", "2.5", "0.001"}, "", usage_error("N: '2.5' is not a 32-bit integer"), 2},
        CommandLineCase{"NPastThe32Bits", {"0.5", "2147483648", "0.001"}, "",
                        usage_error("N: '2147483648' is not a 32-bit integer"), 2},
        CommandLineCase{"XOne", {"1", "5", "0.001"}, "", usage_error("X: '1' is out of range: -1 < X < 1"), 2},
        CommandLineCase{"XRoundsToMinusOne", {"-0.99999999999999995", "5", "0.001"}, "",
                        usage_error("X: '-0.99999999999999995' is out of range: -1 < X < 1"), 2},
        CommandLineCase{"XBeyondBinary64", {"1e400", "5", "0.001"}, "",
                        usage_error("X: '1e400' is out of range: -1 < X < 1"), 2},
        CommandLineCase{"XBeyondTheExtendedRange", {"1e4933", "5", "0.001"}, "",
                        usage_error("X: '1e4933' is out of range: -1 < X < 1"), 2},
        CommandLineCase{"XInfinite", {"0e5120", "5", "0.001"}, "",
                        usage_error("X: '0e5120' is out of range: -1 < X < 1"), 2},
        CommandLineCase{"NZero", {"0.5", "0", "0.001"}, "", usage_error("N: '0' is out of range: N > 0"), 2},
        CommandLineCase{"NNegativeInHexadecimal", {"0.5", "$80000000", "0.001"}, "",
                        usage_error("N: '$80000000' is out of range: N > 0"), 2},
        CommandLineCase{"EStoredAsZero", {"0.5", "5", "1e-400"}, "",
                        usage_error("E: '1e-400' is out of range: 0 < E < 1"), 2},
        CommandLineCase{"EMinusZero", {"0.5", "5", "-0"}, "", usage_error("E: '-0' is out of range: 0 < E < 1"), 2},
        CommandLineCase{"MessagesWithCrLf", {"--crlf", "--foo"}, "",
                        "lnseries: unknown option '--foo'\r\nTry 'lnseries --help'.\r\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the first line, one option's entry and the layout, not the full text, so descriptions can
// be reworded without touching the test.
TEST(CommandLineHelpTest, PrintsTheUsageOnStandardOutput)
{
    RunOptions o;
    for (const char* option : {"--help", "-h"}) {
        o.arguments = {option};
        const RunResult r = run_program(o);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with("Usage: lnseries [OPTION]... X N E\n")) << r.out;
        // The line end in front makes sure that the option begins a line of its own, indented by
        // two spaces.
        EXPECT_NE(r.out.find("\n  -f, --format=FORMAT "), std::string::npos) << r.out;
        // An 80-column terminal shows each line whole.
        std::size_t start = 0;
        // Each pass finds the next line end and then moves start just past it, so end - start is
        // the line's length without its LF. It counts bytes, which equal columns as long as the
        // usage is ASCII.
        for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 79u) << r.out.substr(start, end - start);
        // After the last line end found, start is the place behind it, which is the size only if
        // no text follows. For "ab\ncd" start would be 3 and the size 5.
        EXPECT_EQ(start, r.out.size()) << "the usage ends with a line end";
    }
}

// Windows reads its arguments in the ANSI code page, POSIX in the locale's
// encoding: only ASCII means the same on both. A fullwidth digit, which the
// ANSI code page has not, must not arrive as its ASCII look-alike.
TEST(CommandLineHelpTest, AnArgumentOutsideAsciiIsNamed)
{
    // First a 5 followed by a two-byte UTF-8 letter, which a reader that stops at the first
    // non-digit would take as 5; then U+FF15, the fullwidth digit five.
    for (const char* n : {"5\xC3\xA0", "\xEF\xBC\x95"}) {
        RunOptions o;
        o.arguments = {"0.5", n, "0.001"};
        const RunResult r = run_program(o);
        EXPECT_EQ(r.exit_code, 2) << n;
        EXPECT_EQ(r.out, "") << n;
        // The message names the argument by its place, counted from 1, and does not repeat its
        // bytes. N is second here because no option comes before the operands.
        EXPECT_EQ(r.err, usage_error("argument 2 is not ASCII")) << n;
    }
}

// A script must learn that its output is incomplete.
TEST(CommandLineHelpTest, OutputThatCannotBeWrittenFailsTheRun)
{
    // Text and JSON are both tried, so that neither format can lose a failed write.
    for (const char* format : {"text", "json"}) {
        RunOptions o;
        o.output = Output::full_device;
        o.arguments = with({"--format", format}, kHalf);
        const RunResult r = run_program(o);
        // The command line itself is valid, so the status is 1 and not the 2 of a usage error.
        EXPECT_EQ(r.exit_code, 1);
        // Exactly one line and no hint: the failure must be reported once, however many writes the
        // report takes.
        EXPECT_EQ(r.err, "lnseries: standard output: I/O error 112\n");
    }
}

} // namespace
} // namespace lnseries::test
