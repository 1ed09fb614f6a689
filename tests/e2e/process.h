// Runs the built program as a child process with real standard streams.
#pragma once

#include <string>
#include <vector>

namespace lnseries::test {

enum class Input {
    pipe,      // the given bytes through a pipe, then end of input
    closed,    // descriptor 0 closed
    directory, // a directory opened for reading
};

enum class Output {
    pipe,        // captured through a pipe
    file,        // a regular file, read back afterwards
    closed,      // descriptor 1 closed
    full_device, // /dev/full
    reader_gone, // a pipe whose read end is closed before the start
};

struct RunOptions {
    std::string stdin_bytes;
    Input input = Input::pipe;
    Output output = Output::pipe;
};

struct RunResult {
    std::string out;
    std::string err;
    int exit_code = -1; // -1 when ended by a signal
    int signal = 0;
};

// The command that starts the program: LNSERIES_LAUNCHER (words split on
// blanks, e.g. "wine") ahead of LNSERIES_PROGRAM, or the built executable.
std::vector<std::string> program_command();

// True when the launcher is wine: the program under test is the Windows build.
bool launched_by_wine();

// The executable's file name as its failure report names it.
std::string program_module_name();

RunResult run_program(const RunOptions& options);

} // namespace lnseries::test
