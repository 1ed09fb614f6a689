#include "e2e/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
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
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

std::string read_file(int fd)
{
    std::string data;
    char buf[65536];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<std::size_t>(n));
    return data;
}

// Feeds stdin and drains stdout and stderr until all are done.
void pump(int in_fd, const std::string& input, int out_fd, std::string& out, int err_fd, std::string& err)
{
    std::size_t sent = 0;
    if (in_fd >= 0 && input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3] = {{in_fd, POLLOUT, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        if (in_fd >= 0 && fds[0].revents) {
            const ssize_t n = write(in_fd, input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            if (n < 0 || sent == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        int* fd_of[2] = {&out_fd, &err_fd};
        std::string* text_of[2] = {&out, &err};
        for (int i = 0; i < 2; ++i) {
            if (*fd_of[i] < 0 || !fds[i + 1].revents) continue;
            char buf[65536];
            const ssize_t n = read(*fd_of[i], buf, sizeof buf);
            if (n > 0) {
                text_of[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                close(*fd_of[i]);
                *fd_of[i] = -1;
            }
        }
    }
}

} // namespace

std::vector<std::string> program_command()
{
    std::vector<std::string> words;
    std::istringstream launcher(env_or("LNSERIES_LAUNCHER", ""));
    for (std::string w; launcher >> w;) words.push_back(w);
    words.push_back(env_or("LNSERIES_PROGRAM", LNSERIES_PROGRAM_PATH));
    return words;
}

bool launched_by_wine()
{
    const std::vector<std::string> command = program_command();
    if (command.size() < 2) return false;
    const std::string& launcher = command.front();
    const std::string name = launcher.substr(launcher.find_last_of('/') + 1);
    return name == "wine" || name == "wine64";
}

std::string program_module_name()
{
    const std::string path = program_command().back();
    return path.substr(path.find_last_of("/\\") + 1);
}

RunResult run_program(const RunOptions& options)
{
    std::signal(SIGPIPE, SIG_IGN);
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2];
    int in_child = -1, out_child = -1, out_file = -1;
    if (options.input == Input::pipe) {
        make_pipe(in);
        in_child = in[0];
    } else if (options.input == Input::directory) {
        in_child = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    switch (options.output) {
    case Output::pipe:
    case Output::reader_gone:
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
        unlink(name);
        out_child = fcntl(out_file, F_DUPFD_CLOEXEC, 3);
        break;
    }
    case Output::full_device: out_child = open("/dev/full", O_WRONLY | O_CLOEXEC); break;
    case Output::closed: break;
    }
    make_pipe(err);

    const std::vector<std::string> command = program_command();
    std::vector<char*> argv;
    for (const auto& w : command) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // Descriptors 0 and 1 as the case asks; a closed one stays closed.
        if (in_child >= 0) dup2(in_child, 0); else close(0);
        if (out_child >= 0) dup2(out_child, 1); else close(1);
        dup2(err[1], 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    for (int fd : {in_child, out_child, err[1]}) {
        if (fd >= 0) close(fd);
    }
    RunResult result;
    pump(in[1], options.stdin_bytes, out[0], result.out, err[0], result.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (out_file >= 0) {
        result.out = read_file(out_file);
        close(out_file);
    }
    return result;
}

} // namespace lnseries::test
