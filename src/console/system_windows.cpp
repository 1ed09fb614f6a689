// The platform layer on Windows: the console and process functions the
// program was designed around, called as they are.
#include "console/system.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The linker's symbol for the start of this executable's loaded image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace lnseries {
namespace {

// The code of the exception record a failure is offered under: customer
// bit and error severity set (0xE...), then the letters "LNS".
constexpr DWORD kFailureExceptionCode = 0xE04C4E53;

// Long enough for any path GetModuleFileNameA can report.
constexpr DWORD kModulePathSize = 32768;

DWORD std_handle_id(StdStream which)
{
    switch (which) {
    case StdStream::input: return STD_INPUT_HANDLE;
    case StdStream::output: return STD_OUTPUT_HANDLE;
    case StdStream::error: return STD_ERROR_HANDLE;
    }
    return STD_ERROR_HANDLE;
}

LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

// The last-chance handling of a console run: what the run-time library's own
// filter (if it set one) does not take is handled here, so that
// UnhandledExceptionFilter neither opens a fault window nor starts the
// registered just-in-time debugger; the error mode alone does not stop the
// latter (wine starts it whatever the mode). With a debugger attached,
// UnhandledExceptionFilter answers 0 before asking this filter.
LONG WINAPI console_run_filter(EXCEPTION_POINTERS* pointers)
{
    if (previous_filter != nullptr) {
        const LONG answer = previous_filter(pointers);
        if (answer != EXCEPTION_CONTINUE_SEARCH) return answer;
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

HANDLE handle_of(Handle h) { return reinterpret_cast<HANDLE>(h); }

// WriteFile and ReadFile count in a DWORD: pieces of at most 1 GiB.
DWORD chunk(std::size_t size)
{
    constexpr std::size_t kLargest = 0x40000000;
    return static_cast<DWORD>(size < kLargest ? size : kLargest);
}

class WindowsSystem final : public System {
public:
    void set_console_input_cp(unsigned code_page) override { SetConsoleCP(code_page); }
    void set_console_output_cp(unsigned code_page) override { SetConsoleOutputCP(code_page); }

    Handle std_handle(StdStream which) override
    {
        return reinterpret_cast<Handle>(GetStdHandle(std_handle_id(which)));
    }

    // FILE_TYPE_REMOTE and any later kind are neither console nor pipe.
    FileType file_type(Handle h) override
    {
        switch (GetFileType(handle_of(h))) {
        case FILE_TYPE_UNKNOWN: return FileType::unknown;
        case FILE_TYPE_CHAR: return FileType::character;
        case FILE_TYPE_PIPE: return FileType::pipe;
        default: return FileType::disk;
        }
    }

    ReadResult read(Handle h, char* buffer, std::size_t size) override
    {
        DWORD count = 0;
        if (!ReadFile(handle_of(h), buffer, chunk(size), &count, nullptr)) return {0, GetLastError()};
        return {count, 0};
    }

    std::uint32_t write(Handle h, const char* data, std::size_t size) override
    {
        while (size > 0) {
            DWORD written = 0;
            if (!WriteFile(handle_of(h), data, chunk(size), &written, nullptr)) return GetLastError();
            // A device that takes nothing and reports no error would loop here.
            if (written == 0) return kErrorGenFailure;
            data += written;
            size -= written;
        }
        return 0;
    }

    void close(Handle h) override { CloseHandle(handle_of(h)); }

    std::string module_name() override
    {
        static char path[kModulePathSize];
        const DWORD n = GetModuleFileNameA(nullptr, path, kModulePathSize);
        const std::string full(path, n < kModulePathSize ? n : 0);
        return full.substr(full.find_last_of('\\') + 1);
    }

    std::uintptr_t image_base() override { return reinterpret_cast<std::uintptr_t>(&__ImageBase); }

    // CharToOemA converts in place when both buffers are the same.
    void ansi_to_oem(std::string& text) override { CharToOemA(text.c_str(), text.data()); }

    // UnhandledExceptionFilter answers EXCEPTION_CONTINUE_SEARCH (0) when a
    // debugger is attached; the failure is then the debugger's.
    bool offer_unhandled_failure(std::uintptr_t location) override
    {
        static CONTEXT context;
        static EXCEPTION_RECORD record;
        context.ContextFlags = CONTEXT_FULL;
        RtlCaptureContext(&context);
        record.ExceptionCode = kFailureExceptionCode;
        record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
        record.ExceptionAddress = reinterpret_cast<void*>(location);
        EXCEPTION_POINTERS pointers{&record, &context};
        return UnhandledExceptionFilter(&pointers) != EXCEPTION_CONTINUE_SEARCH;
    }

    void exit_process(int code) override { ExitProcess(static_cast<UINT>(code)); }
};

} // namespace

System& host_system()
{
    static WindowsSystem system;
    return system;
}

// A console run: a failure is reported as text on standard error, never in a
// message window of the system's fault handling.
void prepare_process()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    previous_filter = SetUnhandledExceptionFilter(console_run_filter);
}

std::vector<std::string> program_arguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // Its one failure is a lack of memory; the ANSI arguments serve then.
    if (wide == nullptr) return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        std::string argument;
        for (const wchar_t* unit = wide[i]; *unit != L'\0'; ++unit)
            argument += *unit < 0x80 ? static_cast<char>(*unit) : '\x80';
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}

} // namespace lnseries
