// A System for tests: standard input from a string (or scripted reads),
// standard output and error into strings, scripted failures, and an exit
// that throws instead of ending the process.
#pragma once

#include "console/system.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace lnseries::test {

struct ProcessExit {
    int code;
};

class FakeSystem : public System {
public:
    // What the next fills of standard input return, in order; once used up,
    // reads come from `input` in pieces of at most the buffer's size.
    struct ScriptedRead {
        std::string bytes;
        std::uint32_t error = 0;
    };

    std::string input;
    std::deque<ScriptedRead> scripted_reads;
    FileType input_type = FileType::pipe;
    FileType output_type = FileType::pipe;
    // Error numbers for the next writes to standard output, in order.
    std::deque<std::uint32_t> output_errors;

    std::string out;
    std::string err;
    std::vector<std::size_t> output_writes; // size of each write to standard output
    int closes = 0;
    unsigned input_cp = 0, output_cp = 0;
    int reads = 0;
    // The last-chance handler's answer, and the failure locations offered.
    bool filter_answers_handle = true;
    std::vector<std::uintptr_t> offered;

    void set_console_input_cp(unsigned cp) override { input_cp = cp; }
    void set_console_output_cp(unsigned cp) override { output_cp = cp; }
    Handle std_handle(StdStream which) override { return static_cast<Handle>(which); }
    FileType file_type(Handle h) override;
    ReadResult read(Handle h, char* buffer, std::size_t size) override;
    std::uint32_t write(Handle h, const char* data, std::size_t size) override;
    void close(Handle) override { ++closes; }
    std::string module_name() override { return "lnseries"; }
    std::uintptr_t image_base() override { return 0x1000; }
    void ansi_to_oem(std::string&) override {}
    bool offer_unhandled_failure(std::uintptr_t location) override
    {
        offered.push_back(location);
        return filter_answers_handle;
    }
    void exit_process(int code) override { throw ProcessExit{code}; }

private:
    std::size_t input_pos_ = 0;
};

} // namespace lnseries::test
