/*
 * Starts the program under test with fork and execvp on descriptors arranged as RunOptions asks,
 * and gathers its output and end status into a RunResult. run_program sets up the streams, waits
 * for the exec, lets while_waiting act on the sleeping child, then hands the parent's ends to
 * pump, a single poll loop that feeds input from an InputSource and drains both outputs. The child
 * is reaped only after pump returns, so its process id cannot be reused while the helpers still
 * signal or query it.
 */
#include "e2e/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef LNSERIES_PROGRAM_PATH
#error "LNSERIES_PROGRAM_PATH names the executable under test"
#endif

namespace lnseries::test {
namespace {

std::string env_or(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

void make_pipe(int fds[2])
{
    // Close-on-exec on both ends: the program keeps only the copies that dup2 puts on 0, 1 and 2,
    // so no stray write end in it can hold back an end of input.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

std::string read_file(int fd)
{
    std::string data;
    char buf[65536];
    // The child writes through a duplicate that shares this offset, which therefore stands after
    // the written bytes.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<std::size_t>(n));
    return data;
}

// The bytes of standard input, made piece by piece as the pipe takes them.
class InputSource {
public:
    explicit InputSource(const RunOptions& o) : filler_left_(o.filler.empty() ? 0 : o.filler_bytes)
    {
        parts_ = {o.stdin_bytes, std::string(), o.stdin_tail};
        while (!o.filler.empty() && block_.size() < kBlock + o.filler.size()) block_ += o.filler;
        // With a filler, block_ now has room for a full piece from any starting point: 32 filler
        // bytes make a block of 65568, and a piece from offset 31 ends at 65567.
        filler_size_ = o.filler.size();
        skip_empty();
    }

    bool done() const { return part_ == parts_.size(); }

    // Bytes to send next; never empty unless done().
    std::string_view piece()
    {
        skip_empty();
        if (done()) return {};
        if (part_ == 1 && filler_left_ > 0) {
            // Keeps the repetition unbroken after a short write: with a 32-byte filler and 40
            // bytes sent, the next piece starts at offset 8.
            const std::size_t at = static_cast<std::size_t>(filler_sent_ % filler_size_);
            return std::string_view(block_).substr(at, static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, filler_left_)));
        }
        return std::string_view(parts_[part_]).substr(offset_);
    }

    void sent(std::size_t n)
    {
        // The same test as in piece() picks the counter to move. n must not exceed the size of
        // that piece, or the unsigned filler_left_ would wrap.
        if (part_ == 1 && filler_left_ > 0) {
            filler_left_ -= n;
            filler_sent_ += n;
        } else {
            offset_ += n;
        }
        skip_empty();
    }

    void append(const std::string& more)
    {
        // Also works on a source that is done: part_ then equals the old size, which is the index
        // of the new part.
        parts_.push_back(more);
        skip_empty();
    }

private:
    static constexpr std::size_t kBlock = 65536;

    void skip_empty()
    {
        // Part 1 is held while filler bytes remain, although its own string is empty.
        while (!done() && !(part_ == 1 && filler_left_ > 0) && offset_ == parts_[part_].size()) {
            ++part_;
            offset_ = 0;
        }
    }

    std::vector<std::string> parts_; // head, the filler's place, tail, later additions
    std::size_t part_ = 0, offset_ = 0;
    std::string block_;
    std::size_t filler_size_ = 1;
    std::uint64_t filler_left_ = 0, filler_sent_ = 0;
};

// Waits until the program has replaced the child: the write end of the
// pipe closes with the exec.
void wait_for_exec(int exec_fd)
{
    char c;
    // No byte is ever written, so read returns 0 at end of file. The parent must have closed its
    // own write end first, or this would wait forever. A failed exec ends the wait too, through
    // _exit.
    while (read(exec_fd, &c, 1) < 0 && errno == EINTR) {}
    close(exec_fd);
}

// Waits until the program sleeps: it has been started and sent no input, so
// it sleeps in its first read of standard input, or in a write to a full
// standard output. A program that ended without waiting ends this too.
void wait_until_waiting(pid_t pid)
{
    const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat(stat_path);
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The process name stands in parentheses and may hold spaces or parentheses itself, so the
        // last ") " marks its end: "42 (a) b) S 1" gives the state S.
        const std::size_t end_of_name = line.rfind(") ");
        if (end_of_name != std::string::npos && end_of_name + 2 < line.size()) {
            const char state = line[end_of_name + 2];
            if (state == 'S' || state == 'Z') return;
        }
        usleep(1000);
    }
    throw std::runtime_error("the program neither waited nor ended");
}

// Fills the write end `fd` of a pipe or socket until a write would wait;
// returns the number of bytes written. The descriptor's own mode is kept.
std::size_t fill(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    // Makes the write that would wait fail instead, which ends the loop; nobody reads the other
    // end yet, so a blocking write would hang here.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, '#');
    std::size_t filled = 0;
    for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) filled += static_cast<std::size_t>(n);
    fcntl(fd, F_SETFL, flags);
    return filled;
}

bool still_running(pid_t pid)
{
    siginfo_t info{};
    // WNOWAIT leaves an ended child for wait4 in run_program to reap. With WNOHANG a child still
    // running shows as si_pid 0.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void close_fd(int& fd)
{
    // The -1 makes a second call do nothing and takes the stream out of poll, which ignores
    // negative descriptors.
    if (fd >= 0) close(fd);
    fd = -1;
}

// Feeds stdin and drains stdout and stderr until the program has ended,
// leaving, signalling and timing out as the options say.
void pump(pid_t pid, const RunOptions& o, int in_fd, int out_fd, int err_fd, RunResult& result)
{
    using Clock = std::chrono::steady_clock;
    InputSource source(o);
    const bool reader_leaves = o.output == Output::reader_leaves;
    const bool input_after_output = o.hold_input && o.output_before_input > 0;
    bool holding = o.hold_input, signalled = false;
    const auto deadline = Clock::now() + std::chrono::seconds(o.timeout_seconds);
    // When standard output last grew: input_after_output waits for a pause.
    auto last_output = Clock::now();
    // A blocking write of a large piece could stall the loop while the program itself waits for
    // its output to be read.
    if (in_fd >= 0) fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
    if (reader_leaves && o.reader_reads == 0) close_fd(out_fd);
    // For Output::file out_fd is -1 from the start, and standard error alone decides when the loop
    // ends.
    while (out_fd >= 0 || err_fd >= 0) {
        if (in_fd >= 0 && source.done() && !holding) close_fd(in_fd);
        // An idle pipe with room is always ready for writing and would wake poll in every round,
        // so it is left out when there is nothing to send.
        const int sending = in_fd >= 0 && !source.done() ? in_fd : -1;
        pollfd fds[3] = {{sending, POLLOUT, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        const bool pausing = input_after_output && holding && result.out.size() >= o.output_before_input;
        const auto quiet_end = last_output + std::chrono::seconds(o.quiet_seconds);
        if (pausing && Clock::now() >= quiet_end) {
            result.running_at_input = still_running(pid);
            source.append(o.input_after_output);
            holding = false;
            // The round starts over because sending was worked out before the new input was added.
            continue;
        }
        const auto wake = pausing ? std::min(deadline, quiet_end) : deadline;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
        // After the kill there is no time limit, so that the pipes are drained to their end. The
        // clamp to 0 keeps a deadline already passed from turning into a negative, endless wait.
        const int ready = poll(fds, 3, result.timed_out ? -1 : static_cast<int>(std::max<long long>(0, left.count())));
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        // poll also returns 0 at the end of a quiet pause, so the deadline itself is checked
        // before the kill.
        if (ready == 0 && !result.timed_out && Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            result.timed_out = true;
        }
        if (sending >= 0 && fds[0].revents) {
            const std::string_view piece = source.piece();
            const ssize_t n = write(in_fd, piece.data(), piece.size());
            if (n > 0) source.sent(static_cast<std::size_t>(n));
            // EAGAIN and EINTR mean another try in a later round; other errors, such as EPIPE once
            // the program has ended, drop the rest of the input.
            if (n < 0 && errno != EAGAIN && errno != EINTR) close_fd(in_fd);
        }
        int* fd_of[2] = {&out_fd, &err_fd};
        std::string* text_of[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            // Any event counts, POLLHUP included, which poll reports unasked: the read then
            // returns what is left, or 0, which closes the descriptor.
            if (*fd_of[i] < 0 || !fds[i + 1].revents) continue;
            char buf[65536];
            std::size_t want = sizeof buf;
            // Stops the reader at its exact byte: with reader_reads 1000 and 960 bytes taken, at
            // most 40 more are read.
            if (i == 0 && reader_leaves) want = std::min(want, o.reader_reads - result.out.size());
            const ssize_t n = read(*fd_of[i], buf, want);
            if (n > 0) {
                text_of[i]->append(buf, static_cast<std::size_t>(n));
                if (i == 0) last_output = Clock::now();
            } else {
                close_fd(*fd_of[i]);
            }
        }
        // The added input lets a program that waits at a read go on to a write that finds no
        // reader.
        if (reader_leaves && out_fd >= 0 && result.out.size() == o.reader_reads) {
            close_fd(out_fd);
            source.append(o.input_after_reader_left);
            holding = false;
        }
        if (o.signal != 0 && !signalled && result.out.size() >= o.signal_after) {
            // Asked before the kill, since afterwards the signal itself could have ended the
            // program.
            result.running_at_signal = still_running(pid);
            kill(pid, o.signal);
            signalled = true;
        }
    }
    close_fd(in_fd);
}

} // namespace

std::vector<std::string> program_command()
{
    std::vector<std::string> words;
    std::istringstream launcher(env_or("LNSERIES_LAUNCHER", ""));
    for (std::string w; launcher >> w;) words.push_back(w);
    // The executable goes last and whole, blanks in its path included; program_module_name and the
    // replacement in run_program rely on that place.
    words.push_back(env_or("LNSERIES_PROGRAM", LNSERIES_PROGRAM_PATH));
    return words;
}

namespace {

// The file name of the launcher's command, or "" without one.
std::string launcher_name()
{
    const std::vector<std::string> command = program_command();
    if (command.size() < 2) return "";
    const std::string& launcher = command.front();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole word is kept.
    return launcher.substr(launcher.find_last_of('/') + 1);
}

} // namespace

bool launched_by_wine()
{
    const std::string name = launcher_name();
    return name == "wine" || name == "wine64";
}

bool launched_by_qemu() { return launcher_name().starts_with("qemu-"); }

std::string program_module_name()
{
    const std::string path = program_command().back();
    return path.substr(path.find_last_of("/\\") + 1);
}

RunResult run_program(const RunOptions& options)
{
    // Writing to the input of a program that has ended would otherwise kill the test process; now
    // the write fails with EPIPE, which pump handles. The setting outlasts this call.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2];
    int in_child = -1, out_child = -1, out_file = -1;
    std::size_t prefilled = 0; // bytes in standard output before the start
    if (options.input == Input::pipe || options.input == Input::nonblocking_pipe) {
        make_pipe(in);
        in_child = in[0];
        // The flag belongs to the open pipe end, not to the descriptor number, so it survives dup2
        // and exec.
        if (options.input == Input::nonblocking_pipe) fcntl(in_child, F_SETFL, O_NONBLOCK);
    } else if (options.input == Input::socket) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) throw std::runtime_error("socketpair failed");
        // A read that waits this long fails with EAGAIN, and the program waits on.
        const timeval timeout{600, 0};
        setsockopt(in[0], SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        in_child = in[0];
    } else if (options.input == Input::directory) {
        in_child = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    switch (options.output) {
    case Output::pipe:
    case Output::reader_gone:
    case Output::reader_leaves:
        make_pipe(out);
        out_child = out[1];
        if (options.output == Output::reader_gone) {
            close(out[0]);
            out[0] = -1;
        }
        break;
    case Output::file: {
        char name[] = "/tmp/lnseries-out-XXXXXX";
        out_file = mkostemp(name, O_CLOEXEC);
        // Unlinked at once, so no file stays behind however the test ends; the open descriptor
        // still reaches the contents.
        unlink(name);
        // A duplicate, because out_child is closed after the fork while out_file is still needed
        // for reading back.
        out_child = fcntl(out_file, F_DUPFD_CLOEXEC, 3);
        break;
    }
    case Output::nonblocking_full_pipe:
        make_pipe(out);
        out_child = out[1];
        fcntl(out_child, F_SETFL, O_NONBLOCK);
        prefilled = fill(out_child);
        break;
    case Output::full_socket: {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out) != 0) throw std::runtime_error("socketpair failed");
        // A write that waits this long fails with EAGAIN, and the program waits on.
        const timeval timeout{600, 0};
        setsockopt(out[1], SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        out_child = out[1];
        prefilled = fill(out_child);
        break;
    }
    case Output::full_device: out_child = open("/dev/full", O_WRONLY | O_CLOEXEC); break;
    case Output::closed: break;
    }
    make_pipe(err);

    std::vector<std::string> command = program_command();
    if (!options.program.empty()) command.back() = options.program;
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of command, which must not change from here to the exec.
    for (const auto& w : command) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    RunOptions rest = options; // what the pump still has to do
    const bool full_output = options.output == Output::nonblocking_full_pipe || options.output == Output::full_socket;
    if (full_output && options.input == Input::pipe) {
        if (write(in[1], options.stdin_bytes.data(), options.stdin_bytes.size()) !=
            static_cast<ssize_t>(options.stdin_bytes.size()))
            throw std::runtime_error("standard input's bytes do not fit in its pipe");
        // These bytes are already in the pipe, and pump must not send them a second time.
        rest.stdin_bytes.clear();
    }
    int exec_done[2];
    make_pipe(exec_done);
    const pid_t pid = fork();
    if (pid == 0) {
        if (options.file_size_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Descriptors 0 and 1 as the case asks; a closed one stays closed.
        if (in_child >= 0) dup2(in_child, 0); else close(0);
        if (out_child >= 0) dup2(out_child, 1); else close(1);
        // Copies made by dup2 lack the close-on-exec flag, so they stay open in the program while
        // the originals close.
        dup2(err[1], 2);
        // Ctrl+C as at a console, even when this test runs with it ignored;
        // a broken pipe and a file past its size limit with their default
        // action, which ends the process unless the program ignores them.
        for (int s : {SIGINT, SIGPIPE, SIGXFSZ}) std::signal(s, SIG_DFL);
        // The signal mask is inherited through exec, and a blocked SIGINT would never reach the
        // program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execvp(argv[0], argv.data());
        // Unlike exit, _exit runs no exit handlers and flushes no buffers copied from the test
        // process.
        _exit(127);
    }
    // While the parent held a write end of its own, reading that pipe would never reach end of
    // file.
    for (int fd : {in_child, out_child, err[1], exec_done[1]}) {
        if (fd >= 0) close(fd);
    }
    wait_for_exec(exec_done[0]);
    if (options.while_waiting) {
        wait_until_waiting(pid);
        options.while_waiting(pid);
    }
    RunResult result;
    pump(pid, rest, in[1], out[0], err[0], result);
    // The bytes from fill() come out ahead of the program's: 65536 prefilled and 65700 read leave
    // 164.
    result.out.erase(0, std::min(prefilled, result.out.size()));
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and gives the resource usage of this one child, not of all children so
    // far.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    result.peak_rss_kb = usage.ru_maxrss;
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // pump had no descriptor for the file, so it is read only now, when the child has ended and
    // its writes are in.
    if (out_file >= 0) {
        result.out = read_file(out_file);
        close(out_file);
    }
    return result;
}

} // namespace lnseries::test
