// A program run in a window of a private tmux server: a real terminal that a
// test types into and reads the screen of, with no terminal of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lnseries::test {

// The lines the program has left in the window, top to bottom, without
// trailing blanks and without the empty lines below the last text.
using Screen = std::vector<std::string>;

class TmuxSession {
public:
    // Starts `command` with the shell redirection `redirection` (such as
    // "<&-"; may be empty) in a window of 100 columns and 30 lines, in the
    // C.UTF-8 locale. The window stays open after the program has ended.
    TmuxSession(const std::vector<std::string>& command, const std::string& redirection);
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;
    ~TmuxSession();

    // Empty, or why the server could not be started.
    const std::string& failure() const { return failure_; }

    // Types the text as it stands, then Enter.
    void type_line(const std::string& text);

    Screen screen();
    // Reads the screen until `done` accepts it or some seconds pass; returns
    // the last screen read either way.
    Screen wait_for(const std::function<bool(const Screen&)>& done);
    // The program's exit status once it has ended; none when it is still
    // running after some seconds.
    std::optional<int> wait_for_exit();

private:
    // Runs one tmux command on this session's server; its output.
    std::string tmux(const std::vector<std::string>& args, int* status = nullptr);
    // The window's lines, the shell's line with the exit status included.
    std::vector<std::string> window_lines();

    std::string folder_; // holds the server's socket
    std::string socket_;
    std::string failure_;
};

} // namespace lnseries::test
