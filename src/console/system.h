// The platform layer: every call the program makes to its operating system
// passes through this one interface, named after the console and process
// functions the program was designed around. One file per platform provides
// host_system(); tests provide their own System to inject faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// A stop of the run's sums, as the page draws it: the sum of the first
// `count` terms and its deviation from s in the texts of the report's lines,
// and the magnitude of the term after it (negative where not formed).
struct DrawnSample {
    std::int32_t count;
    std::string_view sum;
    std::string_view deviation;
    double next_term;
    int phase;    // 0 the walk of s1, 1 s2's loop, 2 s3's, 3 settled (after the walk's early end)
    bool settled; // the sum stays as it is from here on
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

    // The page draws the sums as the run goes (system_web.cpp); the other
    // platforms draw nothing, and the run then takes no samples. Before the
    // samples come x, N, E and E / 10; after each sum's line (1, 2, 3) its
    // count.
    virtual bool draws_sums() { return false; }
    virtual void draw_run(double /*x*/, std::int32_t /*n*/, double /*e*/, double /*reduced_e*/) {}
    virtual void draw_sample(const DrawnSample& /*sample*/) {}
    virtual void draw_count(int /*sum*/, std::int32_t /*count*/) {}
    // Between the stops of the drawn sums: where the page's stop button may
    // end the run (its worker lets the stop in).
    virtual void offer_end() {}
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

// The arguments after the program's name, as bytes. Windows reads them from
// the wide command line: the ANSI arguments of argv have a character outside
// the ANSI code page replaced by a look-alike (a fullwidth digit by its ASCII
// digit), which would then read as a number. There each code unit outside
// ASCII becomes a byte outside ASCII, which the command line refuses.
std::vector<std::string> program_arguments(int argc, char** argv);

} // namespace lnseries
