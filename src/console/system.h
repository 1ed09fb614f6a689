// The platform layer: every call the program makes to its operating system
// passes through this one interface, named after the console and process
// functions the program was designed around. One file per platform provides
// host_system(); tests provide their own System to inject faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace lnseries {

enum class StdStream { input, output, error };

// File types as the system reports them for a standard handle.
enum class FileType { unknown = 0, disk = 1, character = 2, pipe = 3 };

using Handle = std::intptr_t;

// System error numbers, the same on every platform. The first three come
// only from opening a file, which the console never does; the failure
// report still has their messages.
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorBrokenPipe = 109;
inline constexpr std::uint32_t kErrorDiskFull = 112;
inline constexpr std::uint32_t kErrorIoDevice = 1117;

struct ReadResult {
    std::size_t count;   // bytes read; 0 at end of input
    std::uint32_t error; // 0, or the system error number of a failed read
};

class System {
public:
    virtual ~System() = default;

    virtual void set_console_input_cp(unsigned code_page) = 0;
    virtual void set_console_output_cp(unsigned code_page) = 0;

    virtual Handle std_handle(StdStream which) = 0;
    virtual FileType file_type(Handle h) = 0;
    virtual ReadResult read(Handle h, char* buffer, std::size_t size) = 0;
    // Writes all of the bytes; 0, or the system error number of the failure.
    virtual std::uint32_t write(Handle h, const char* data, std::size_t size) = 0;
    virtual void close(Handle h) = 0;

    // The file name of the running executable, without its folder.
    virtual std::string module_name() = 0;
    // Where the program's image starts in memory.
    virtual std::uintptr_t image_base() = 0;
    // Converts text from the system's ANSI code page to its OEM code page.
    virtual void ansi_to_oem(std::string& text) = 0;
    // Offers a failure at the code address `location` to the system's
    // last-chance handler; false when the system takes over (a debugger is
    // attached) and no report may follow.
    virtual bool offer_unhandled_failure(std::uintptr_t location) = 0;

    // Ends the process; a test's System may throw instead, never return.
    virtual void exit_process(int code) = 0;
};

// Ends the process through the system with the exit code.
[[noreturn]] inline void end_process(System& system, int code)
{
    system.exit_process(code);
    std::abort();
}

// The platform of this build; prepared for the run by prepare_process().
System& host_system();

// One-time set-up of the process before anything else runs.
void prepare_process();

} // namespace lnseries
