// Runs in a real terminal: the program alone in a tmux window in the C.UTF-8
// locale, typed into and read from the screen. The prompts and the report
// must read as Russian text there, while a file still receives CP1251.
#include "e2e/process.h"
#include "e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace lnseries::test {
namespace {

// The screen shows no trailing blank: each prompt ends in one.
const std::string kPromptX = "Введите х в интервале от (-1, 1):";
const std::string kPromptN = "Введите N>0:";
const std::string kPromptE = "Введите E в интервале от (0, 1):";
const std::string kLastLine = "С учетом Е/10: 0.4055323041 слагаемых:   9 |s-s3| =  6.71959592959404E-0005";
// Stands for the 8 hexadecimal digits of the failure location.
const std::string kAddress = "{ADDRESS}";

std::string report_head(const std::string& class_name)
{
    return "Exception " + class_name + " in module " + program_module_name() + " at " + kAddress + ".";
}

bool hex_digits(const std::string& text)
{
    if (text.size() != 8) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

bool line_matches(const std::string& expected, const std::string& line)
{
    const std::size_t at = expected.find(kAddress);
    if (at == std::string::npos) return line == expected;
    const std::size_t tail = expected.size() - at - kAddress.size();
    return line.size() == at + 8 + tail && line.compare(0, at, expected, 0, at) == 0 &&
           hex_digits(line.substr(at, 8)) && line.compare(at + 8, tail, expected, at + kAddress.size(), tail) == 0;
}

bool screen_matches(const std::vector<std::string>& expected, const Screen& screen)
{
    if (screen.size() != expected.size()) return false;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        if (!line_matches(expected[i], screen[i])) return false;
    }
    return true;
}

std::string shown(const Screen& screen)
{
    std::string text;
    for (const auto& line : screen) text += "  |" + line + "\n";
    return text;
}

// What is typed once the last line of the screen is `awaited`.
struct Step {
    std::string awaited;
    std::string typed;
};

struct TerminalCase {
    const char* name;
    std::string shell_redirection; // applied to the program, e.g. "<&-"
    std::vector<Step> steps;
    std::vector<std::string> screen; // the whole screen once the program has ended
    int exit_status;

    friend void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }
};

class TerminalTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalTest, ScreenShowsTheDialogueInCyrillic)
{
    const TerminalCase& c = GetParam();
    TmuxSession session(program_command(), c.shell_redirection);
    ASSERT_EQ(session.failure(), "");
    for (const Step& step : c.steps) {
        const Screen before = session.wait_for([&](const Screen& s) { return !s.empty() && s.back() == step.awaited; });
        ASSERT_TRUE(!before.empty() && before.back() == step.awaited)
            << "waited for: " << step.awaited << "\nscreen:\n" << shown(before);
        session.type_line(step.typed);
    }
    const std::optional<int> status = session.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << shown(session.screen());
    EXPECT_EQ(*status, c.exit_status);
    const Screen end = session.screen();
    EXPECT_TRUE(screen_matches(c.screen, end)) << "screen:\n" << shown(end);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TerminalTest,
    ::testing::Values(
        TerminalCase{"WorkedExample",
                     "",
                     {{kPromptX, "0.5"}, {kPromptN, "5"}, {kPromptE, "0.001"}, {kLastLine, ""}},
                     {kPromptX + " 0.5",
                      kPromptN + " 5",
                      kPromptE + " 0.001",
                      "",
                      "Суммы:",
                      "",
                      "Точная:        0.4054651081",
                      "Для N:         0.4072916667 слагаемых:   5 |s-s1| =  1.82655855850228E-0003",
                      "С учетом Е:    0.4058035714 слагаемых:   7 |s-s2| =  3.38463320407045E-0004",
                      kLastLine},
                     0},
        TerminalCase{"NotANumber",
                     "",
                     {{kPromptX, "abc"}},
                     {kPromptX + " abc", report_head("EInOutError"), "Invalid numeric input."},
                     1},
        // The output side is set up while descriptor 0 is closed: nothing the
        // C library opens for it may be read as standard input.
        TerminalCase{"InputClosed",
                     "<&-",
                     {},
                     {kPromptX + " " + report_head("EInOutError"), "I/O error 104."},
                     1}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.name); });

// The command line at a terminal: its UTF-8 text, and the CP1251 of
// --encoding=cp1251, each shown in the terminal's own encoding.
TEST(TerminalCommandLineTest, ShowsTheLinesInCyrillic)
{
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--encoding=cp1251"}}) {
        std::vector<std::string> command = program_command();
        command.insert(command.end(), options.begin(), options.end());
        command.insert(command.end(), {"0.5", "5", "0.001"});
        TmuxSession session(command, "");
        ASSERT_EQ(session.failure(), "");
        const std::optional<int> status = session.wait_for_exit();
        ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << shown(session.screen());
        EXPECT_EQ(*status, 0);
        const Screen expected = {"Точная:        0.4054651081",
                                 "Для N:         0.4072916667 слагаемых:   5 |s-s1| =  1.82655855850228E-0003",
                                 "С учетом Е:    0.4058035714 слагаемых:   7 |s-s2| =  3.38463320407045E-0004",
                                 kLastLine};
        EXPECT_EQ(session.screen(), expected) << shown(session.screen());
    }
}

// Typed at the terminal, written to a file: the file gets the program's
// CP1251 bytes exactly as a file does without a terminal.
TEST(TerminalFileTest, OutputToAFileStaysCp1251)
{
    char name[] = "/tmp/lnseries-terminal-out-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        TmuxSession session(program_command(), std::string(">") + name);
        ASSERT_EQ(session.failure(), "");
        // Typed ahead: with its output in a file the program shows no prompt.
        for (const char* typed : {"0.5", "5", "0.001", ""}) session.type_line(typed);
        const std::optional<int> status = session.wait_for_exit();
        ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << shown(session.screen());
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(session.screen(), (Screen{"0.5", "5", "0.001"})) << shown(session.screen());
    }
    std::ifstream in(name, std::ios::binary);
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(name);
    const std::string expected =
        "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xF5 \xE2 \xE8\xED\xF2\xE5\xF0\xE2\xE0\xEB\xE5 \xEE\xF2 (-1, 1): "
        "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 N>0: "
        "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 E \xE2 \xE8\xED\xF2\xE5\xF0\xE2\xE0\xEB\xE5 \xEE\xF2 (0, 1): "
        "\r\n\xD1\xF3\xEC\xEC\xFB:\r\n\r\n"
        "\xD2\xEE\xF7\xED\xE0\xFF:        0.4054651081\r\n"
        "\xC4\xEB\xFF N:         0.4072916667 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5:   5 |s-s1| =  1.82655855850228E-0003\r\n"
        "\xD1 \xF3\xF7\xE5\xF2\xEE\xEC \xC5:    0.4058035714 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5:   7 |s-s2| =  3.38463320407045E-0004\r\n"
        "\xD1 \xF3\xF7\xE5\xF2\xEE\xEC \xC5/10: 0.4055323041 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5:   9 |s-s3| =  6.71959592959404E-0005\r\n";
    EXPECT_EQ(out, expected);
}

} // namespace
} // namespace lnseries::test
