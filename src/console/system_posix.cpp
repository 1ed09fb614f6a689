// The platform layer on POSIX systems: standard handles are the file
// descriptors 0, 1 and 2, and failures report Windows system error numbers
// so that a failure reads the same on every platform.
#include "console/system.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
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
    case EDQUOT: return kErrorDiskFull;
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
        for (;;) {
            const ssize_t n = ::read(fd, buffer, size);
            if (n >= 0) return {static_cast<std::size_t>(n), 0};
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, POLLIN)) continue;
            return {0, error_number(errno)};
        }
    }

    std::uint32_t write(Handle h, const char* data, std::size_t size) override
    {
        const int fd = static_cast<int>(h);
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

    void close(Handle h) override { ::close(static_cast<int>(h)); }

    std::string module_name() override
    {
        char path[4096];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0) return "lnseries";
        const std::string full(path, static_cast<std::size_t>(n));
        return full.substr(full.find_last_of('/') + 1);
    }

    std::uintptr_t image_base() override { return reinterpret_cast<std::uintptr_t>(__executable_start); }

    // POSIX has no ANSI and OEM code pages: the text stays as it is.
    void ansi_to_oem(std::string&) override {}

    // There is no last-chance handler to ask: the report always follows.
    bool offer_unhandled_failure(std::uintptr_t) override { return true; }

    void exit_process(int code) override { std::_Exit(code); }

    unsigned input_cp() const { return input_cp_; }
    unsigned output_cp() const { return output_cp_; }

private:
    unsigned input_cp_ = 0;
    unsigned output_cp_ = 0;
};

} // namespace

System& host_system()
{
    static PosixSystem system;
    return system;
}

// A write to a pipe whose reader has gone must fail with an error number,
// not end the process.
void prepare_process() { std::signal(SIGPIPE, SIG_IGN); }

} // namespace lnseries
