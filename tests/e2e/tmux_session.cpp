/*
 * Drives a program in a window of a tmux server by running the tmux client once per action and
 * reading back what it prints. The constructor starts the server on a socket in a fresh temporary
 * folder, and later calls reach the window through that socket. Screen reads capture the window's
 * text, split it into lines and look for the exit mark that the wrapping shell prints. That mark
 * is how the end of the program is detected, since the program is not a child of this process.
 * Waiting is done by polling until a deadline.
 */
#include "e2e/tmux_session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lnseries::test {
namespace {

constexpr const char* kTarget = "lnseries";
// Long enough for a loaded machine; the screen is read again every 20 ms.
constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// The shell prints it with the exit status, on a line of its own, once the
// program has ended; the window keeps the shell's terminal open after that.
constexpr std::string_view kExitMark = "lnseries-test-exit-status:";

// Runs a command with standard input on /dev/null; its standard output and
// standard error together, and its exit status.
std::string run_tool(const std::vector<std::string>& argv, int& status)
{
    int out[2];
    // Close-on-exec drops both original pipe ends at execvp, while the copies made by dup2 on 1
    // and 2 stay open.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        // The window's program inherits the server's environment.
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("TMUX");
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent must give up its write end, or the read loop below would never see the end of the
    // output.
    close(out[1]);
    std::string text;
    char buf[4096];
    // The output is drained before waitpid, so a tool that fills the pipe cannot block forever. A
    // read interrupted by a signal is retried.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n > 0) text.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    close(out[0]);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {}
    // A tool that cannot be executed gives 127, and one ended by a signal gives -1.
    status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return text;
}

// Empty lines in the middle are kept, but a final newline adds none: "a  \n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> lines_of(const std::string& capture)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < capture.size()) {
        std::size_t end = capture.find('\n', start);
        if (end == std::string::npos) end = capture.size();
        std::string line = capture.substr(start, end - start);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool is_exit_line(const std::string& line) { return line.compare(0, kExitMark.size(), kExitMark) == 0; }

} // namespace

TmuxSession::TmuxSession(const std::vector<std::string>& command, const std::string& redirection)
{
    char folder[] = "/tmp/lnseries-tmux-XXXXXX";
    // folder_ is still empty here, which tells the destructor that there is nothing to stop or
    // remove.
    if (!mkdtemp(folder)) {
        failure_ = "no folder for the socket";
        return;
    }
    folder_ = folder;
    socket_ = folder_ + "/socket";
    // The shell, not tmux, waits for the program and reports its status.
    const std::string script = "\"$@\" " + redirection + "; printf '\\n%s%d\\n' '" + std::string(kExitMark) +
                               "' $?; exec cat >/dev/null";
    // The last "sh" becomes $0 of the script and the command's words become $1 onwards, so "$@"
    // runs them without splitting or expanding them again.
    std::vector<std::string> args = {"new-session", "-d", "-s", kTarget, "-x", "100", "-y", "30",
                                     "/bin/sh", "-c", script, "sh"};
    args.insert(args.end(), command.begin(), command.end());
    int status = 0;
    const std::string said = tmux(args, &status);
    if (status != 0) failure_ = "tmux new-session failed (" + std::to_string(status) + "): " + said;
}

TmuxSession::~TmuxSession()
{
    if (folder_.empty()) return;
    // The server is stopped first because the client finds it through the socket in that folder.
    tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status)
{
    std::vector<std::string> argv = {"tmux", "-u", "-f", "/dev/null", "-S", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    int ignored = 0;
    return run_tool(argv, status ? *status : ignored);
}

void TmuxSession::type_line(const std::string& text)
{
    // With -l the text is sent as characters, so a word such as "Enter" is not taken for a key
    // name.
    if (!text.empty()) tmux({"send-keys", "-t", kTarget, "-l", text});
    tmux({"send-keys", "-t", kTarget, "Enter"});
}

std::vector<std::string> TmuxSession::window_lines()
{
    // From the start of the history, in case the text has scrolled.
    return lines_of(tmux({"capture-pane", "-p", "-S", "-", "-t", kTarget}));
}

Screen TmuxSession::screen()
{
    Screen lines = window_lines();
    const auto exit_line = std::find_if(lines.begin(), lines.end(), is_exit_line);
    // Without an exit line this erases nothing. With one, the blank line its leading newline may
    // leave is dropped below.
    lines.erase(exit_line, lines.end());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

Screen TmuxSession::wait_for(const std::function<bool(const Screen&)>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    Screen s = screen();
    while (!done(s) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
        s = screen();
    }
    return s;
}

std::optional<int> TmuxSession::wait_for_exit()
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        // The unfiltered lines are needed here, as screen() cuts the exit line off.
        const std::vector<std::string> lines = window_lines();
        const auto exit_line = std::find_if(lines.begin(), lines.end(), is_exit_line);
        if (exit_line != lines.end()) return std::atoi(exit_line->c_str() + kExitMark.size());
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace lnseries::test
