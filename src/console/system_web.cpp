// The platform layer of the page: the program runs in a Web Worker, and its
// standard streams are the page's console. Standard input is the text typed
// into the page (or the bytes of a test run), handed over by the worker's
// script a read at a time; the read blocks by suspending the WebAssembly
// stack (Asyncify) until the page sends a line, so it needs neither threads
// nor shared memory, which a page opened from disk cannot have. Writes go to
// the page as they are made, with the console output code page, in which the
// page shows them. The worker's script (web/worker.js) provides the Module
// functions called here.
#include "console/system.h"

#include <cstdlib>
#include <emscripten.h>

namespace lnseries {
namespace {

// Fills the buffer with the next bytes of standard input in the console
// input code page, waiting for them; 0 at end of input. While it waits, the
// stack is unwound (Asyncify: web_read and web_offer_end are among the
// module's ASYNCIFY_IMPORTS); the worker's script resumes it from its own
// callback, which catches the end of the process thrown through the resumed
// stack (a promise would leave that throw unhandled).
EM_JS(int, web_read, (char* buffer, int size, unsigned code_page), {
    return Asyncify.handleSleep((wakeUp) => Module.lnseriesRead(size, code_page, (bytes) => {
        HEAPU8.set(bytes, buffer);
        wakeUp(bytes.length);
    }));
});

EM_JS(void, web_write, (int stream, const char* data, int size, unsigned code_page), {
    Module.lnseriesWrite(stream, HEAPU8.slice(data, data + size), code_page);
});

// 1 when standard output is the page's console, 0 when it is a file (a test
// run through the page's hook).
EM_JS(int, web_output_is_console, (), { return Module.lnseriesOutputIsConsole() ? 1 : 0; });

// The page's file name in the ANSI code page, at most `size` bytes; its length.
EM_JS(int, web_module_name, (char* buffer, int size), {
    const name = Module.lnseriesModuleName().subarray(0, size);
    HEAPU8.set(name, buffer);
    return name.length;
});

EM_JS(void, web_exit, (int code), { Module.lnseriesExit(code); });

// The picture of the sums under the page's console (web/worker.js passes
// these on to the page).
EM_JS(int, web_draws_sums, (), { return Module.lnseriesDrawsSums() ? 1 : 0; });

EM_JS(void, web_draw_run, (double x, int n, double e, double reduced_e), {
    Module.lnseriesDrawRun({x, n, e, reducedE: reduced_e});
});

// The texts are ASCII: digits, signs, a point and blanks.
EM_JS(void, web_draw_sample, (int count, const char* sum, int sum_size, const char* deviation, int deviation_size,
                              double next_term, int phase, int settled), {
    const text = (at, size) => String.fromCharCode.apply(null, HEAPU8.subarray(at, at + size)).trim();
    Module.lnseriesDrawSample({count, sum: text(sum, sum_size), deviation: text(deviation, deviation_size),
                               nextTerm: next_term, phase, settled: settled !== 0});
});

EM_JS(void, web_draw_count, (int sum, int count), { Module.lnseriesDrawCount({sum, count}); });

// A stop from the page ends the worker only once its event loop runs: a
// long run lets it run every few hundredths of a second.
EM_JS(int, web_end_offer_due, (), { return Module.lnseriesEndOfferDue() ? 1 : 0; });
EM_JS(void, web_offer_end, (), { Asyncify.handleSleep((wakeUp) => Module.lnseriesOfferEnd(() => wakeUp())); });

class WebSystem final : public System {
public:
    void set_console_input_cp(unsigned code_page) override { input_cp_ = code_page; }
    void set_console_output_cp(unsigned code_page) override { output_cp_ = code_page; }

    Handle std_handle(StdStream which) override { return static_cast<Handle>(which); }

    FileType file_type(Handle h) override
    {
        if (h != static_cast<Handle>(StdStream::output)) return FileType::character;
        return web_output_is_console() != 0 ? FileType::character : FileType::disk;
    }

    ReadResult read(Handle, char* buffer, std::size_t size) override
    {
        const int n = web_read(buffer, static_cast<int>(size), input_cp_);
        return {static_cast<std::size_t>(n), 0};
    }

    std::uint32_t write(Handle h, const char* data, std::size_t size) override
    {
        web_write(static_cast<int>(h), data, static_cast<int>(size), output_cp_);
        return 0;
    }

    void close(Handle) override {}

    std::string module_name() override
    {
        char name[256];
        const int n = web_module_name(name, sizeof name);
        return std::string(name, static_cast<std::size_t>(n));
    }

    // Code addresses here are offsets in the WebAssembly module's bytes.
    std::uintptr_t image_base() override { return 0; }

    // The page has no OEM code page: the report is shown as the console's text.
    void ansi_to_oem(std::string&) override {}

    // No debugger can take the failure over: the report always follows.
    bool offer_unhandled_failure(std::uintptr_t) override { return true; }

    // The page learns the exit status, then the WebAssembly run ends.
    void exit_process(int code) override
    {
        web_exit(code);
        std::_Exit(code);
    }

    bool draws_sums() override { return web_draws_sums() != 0; }

    void draw_run(double x, std::int32_t n, double e, double reduced_e) override { web_draw_run(x, n, e, reduced_e); }

    void draw_sample(const DrawnSample& s) override
    {
        web_draw_sample(s.count, s.sum.data(), static_cast<int>(s.sum.size()), s.deviation.data(),
                        static_cast<int>(s.deviation.size()), s.next_term, s.phase, s.settled ? 1 : 0);
    }

    void draw_count(int sum, std::int32_t count) override { web_draw_count(sum, count); }

    void offer_end() override
    {
        if (web_end_offer_due() != 0) web_offer_end();
    }

private:
    unsigned input_cp_ = 0;
    unsigned output_cp_ = 0;
};

} // namespace

System& host_system()
{
    static WebSystem system;
    return system;
}

void prepare_process() {}

} // namespace lnseries
