// The platform layer on POSIX systems: standard handles are the file
// descriptors 0, 1 and 2, and failures report Windows system error numbers
// so that a failure reads the same on every platform. A terminal has no code
// pages, so the layer plays the console's part: text written to a terminal is
// converted from the console output code page to the terminal's encoding,
// and text typed at one from its encoding to the console input code page.
#include "console/system.h"
#include "console/terminal_encoding.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

extern "C" const char __executable_start[];

namespace lnseries {
namespace {

std::uint32_t error_number(int e)
{
    switch (e) {
    case EACCES:
    case EPERM: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EPIPE: return kErrorBrokenPipe;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull; // past the file-size limit too
    case EIO: return kErrorIoDevice;
    default: return kErrorGenFailure;
    }
}

// A descriptor left non-blocking by whoever opened it: wait until it is ready.
bool wait_ready(int fd, short events)
{
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// One read, repeated when interrupted or when the descriptor is not ready.
ReadResult read_some(int fd, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) return {static_cast<std::size_t>(n), 0};
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, POLLIN)) continue;
        return {0, error_number(errno)};
    }
}

// Writes every byte, completing short writes.
std::uint32_t write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, POLLOUT)) continue;
        return n < 0 ? error_number(errno) : kErrorGenFailure;
    }
    return 0;
}

// While it lives, each closed standard descriptor is held on /dev/null, so
// that no file the C library opens for locale or conversion data can take
// the number of a standard stream and be read or written as one.
class StandardNumbersHeld {
public:
    StandardNumbersHeld()
    {
        for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
            if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
            const int got = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            if (got == fd) held_[fd] = true;
            else if (got >= 0) ::close(got);
        }
    }
    StandardNumbersHeld(const StandardNumbersHeld&) = delete;
    StandardNumbersHeld& operator=(const StandardNumbersHeld&) = delete;
    ~StandardNumbersHeld()
    {
        for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
            if (held_[fd]) ::close(fd);
        }
    }

private:
    bool held_[STDERR_FILENO + 1] = {};
};

// The converter for a standard descriptor, or null when it needs none: the
// descriptor is not a terminal, no code page was set, or iconv does not know
// the encodings. Nothing is opened unless the descriptor is a terminal.
std::unique_ptr<EncodingConverter> terminal_converter(int fd, unsigned code_page, bool to_terminal)
{
    if (code_page == 0 || !isatty(fd)) return nullptr;
    const StandardNumbersHeld held;
    const std::string console = code_page_encoding(code_page);
    const std::string terminal = locale_encoding();
    return to_terminal ? EncodingConverter::open(console, terminal) : EncodingConverter::open(terminal, console);
}

// A standard descriptor with the conversion it needs, decided at its first
// read or write. Precondition: the code pages are set before that use.
struct TerminalLink {
    bool decided = false;
    std::unique_ptr<EncodingConverter> converter;
};

class PosixSystem final : public System {
public:
    void set_console_input_cp(unsigned code_page) override { input_cp_ = code_page; }
    void set_console_output_cp(unsigned code_page) override { output_cp_ = code_page; }

    Handle std_handle(StdStream which) override
    {
        switch (which) {
        case StdStream::input: return STDIN_FILENO;
        case StdStream::output: return STDOUT_FILENO;
        case StdStream::error: return STDERR_FILENO;
        }
        return -1;
    }

    FileType file_type(Handle h) override
    {
        struct stat st;
        if (fstat(static_cast<int>(h), &st) != 0) return FileType::unknown;
        if (S_ISCHR(st.st_mode)) return FileType::character;
        if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FileType::pipe;
        return FileType::disk;
    }

    ReadResult read(Handle h, char* buffer, std::size_t size) override
    {
        const int fd = static_cast<int>(h);
        if (EncodingConverter* converter = link(fd)) return read_terminal(fd, *converter, buffer, size);
        return read_some(fd, buffer, size);
    }

    std::uint32_t write(Handle h, const char* data, std::size_t size) override
    {
        const int fd = static_cast<int>(h);
        if (EncodingConverter* converter = link(fd)) {
            std::string shown;
            converter->convert({data, size}, shown);
            return write_all(fd, shown.data(), shown.size());
        }
        return write_all(fd, data, size);
    }

    void close(Handle h) override { ::close(static_cast<int>(h)); }

    std::string module_name() override
    {
        char path[4096];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0) return "lnseries";
        std::string name(path, static_cast<std::size_t>(n));
        name.erase(0, name.find_last_of('/') + 1);
        // An executable deleted or replaced since the start (a rebuild, a
        // package upgrade) is shown by the kernel with this mark.
        constexpr std::string_view deleted = " (deleted)";
        if (name.ends_with(deleted)) name.resize(name.size() - deleted.size());
        return name;
    }

    std::uintptr_t image_base() override { return reinterpret_cast<std::uintptr_t>(__executable_start); }

    // POSIX has no ANSI and OEM code pages: the text stays as it is.
    void ansi_to_oem(std::string&) override {}

    // There is no last-chance handler to ask: the report always follows.
    bool offer_unhandled_failure(std::uintptr_t) override { return true; }

    void exit_process(int code) override { std::_Exit(code); }

private:
    // The converter of standard input or output at a terminal; the failure
    // report on standard error is written as it stands.
    EncodingConverter* link(int fd)
    {
        if (fd != STDIN_FILENO && fd != STDOUT_FILENO) return nullptr;
        TerminalLink& l = fd == STDIN_FILENO ? input_link_ : output_link_;
        if (!l.decided) {
            l.converter = fd == STDIN_FILENO ? terminal_converter(fd, input_cp_, false)
                                             : terminal_converter(fd, output_cp_, true);
            l.decided = true;
        }
        return l.converter.get();
    }

    // Typed text in the console input code page. A read that brings only part
    // of a character reads on, so that zero bytes still mean end of input;
    // converted bytes beyond `size` wait for the next read.
    ReadResult read_terminal(int fd, EncodingConverter& converter, char* buffer, std::size_t size)
    {
        while (typed_.empty() && !typed_ended_) {
            char raw[256];
            const ReadResult r = read_some(fd, raw, std::min(size, sizeof raw));
            if (r.error != 0) return r;
            if (r.count == 0) {
                converter.finish(typed_);
                typed_ended_ = true;
            }
            converter.convert({raw, r.count}, typed_);
        }
        const std::size_t n = std::min(size, typed_.size());
        typed_.copy(buffer, n);
        typed_.erase(0, n);
        return {n, 0};
    }

    unsigned input_cp_ = 0;
    unsigned output_cp_ = 0;
    TerminalLink input_link_;
    TerminalLink output_link_;
    std::string typed_;        // converted input not yet delivered
    bool typed_ended_ = false; // the terminal reported end of input
};

} // namespace

System& host_system()
{
    static PosixSystem system;
    return system;
}

// A write to a pipe whose reader has gone, or one past the file-size limit,
// must fail with an error number, not end the process.
void prepare_process()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> program_arguments(int argc, char** argv)
{
    if (argc <= 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace lnseries
