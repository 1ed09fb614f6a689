// Runs the built program as a child process with real standard streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lnseries::test {

enum class Input {
    pipe,      // the given bytes through a pipe, then end of input
    closed,    // descriptor 0 closed
    directory, // a directory opened for reading
    socket,    // the given bytes through a socket with a receive timeout
    nonblocking_pipe, // the given bytes through a pipe whose read end is O_NONBLOCK
};

enum class Output {
    pipe,          // captured through a pipe
    file,          // a regular file, read back afterwards
    closed,        // descriptor 1 closed
    full_device,   // /dev/full
    reader_gone,   // a pipe whose read end is closed before the start
    reader_leaves, // a pipe whose reader closes it after reader_reads bytes
    // Full before the start (the bytes that fill it are not in
    // RunResult::out): a pipe whose write end is O_NONBLOCK, so that a write
    // fails with EAGAIN until it is read; a socket with a send timeout, so
    // that a write stopped and continued while it waits fails with EINTR.
    // Standard input (a pipe) then holds its bytes from the start too, so
    // that the program's first wait is in its first write.
    nonblocking_full_pipe,
    full_socket,
};

struct RunOptions {
    std::string stdin_bytes;
    Input input = Input::pipe;
    Output output = Output::pipe;

    // Standard input through a pipe goes on after stdin_bytes with `filler`
    // repeated up to filler_bytes bytes in all, then `stdin_tail`; the bytes
    // are made as the program reads them, never held at once.
    std::string filler{};
    std::uint64_t filler_bytes = 0;
    std::string stdin_tail{};
    // Standard input stays open after its bytes, until the reader of
    // Output::reader_leaves has gone (then input_after_reader_left follows
    // and it is closed), until input_after_output is due, or until the
    // program has ended.
    bool hold_input = false;
    std::string input_after_reader_left{};
    // With hold_input: once output_before_input bytes of standard output have
    // arrived and no more come for quiet_seconds, input_after_output is sent
    // and standard input closed.
    std::size_t output_before_input = 0;
    int quiet_seconds = 0;
    std::string input_after_output{};
    // For Output::reader_leaves: the bytes read before the read end closes.
    std::size_t reader_reads = 0;
    // Once this many bytes of standard output have arrived, the program is
    // sent `signal` (0: none).
    std::size_t signal_after = 0;
    int signal = 0;
    // A program still running after this long is killed.
    int timeout_seconds = 120;
    // Another executable in place of the program under test.
    std::string program{};
    // The program's arguments, after its name.
    std::vector<std::string> arguments{};
    // Called with the program's process id once it first waits (in its first
    // read of standard input, or its first write to a full standard output)
    // or has ended, before any output is read and any input sent (with a
    // full output, standard input has its bytes from the start).
    std::function<void(pid_t)> while_waiting{};
    // The limit on the size of files the program writes (RLIMIT_FSIZE);
    // negative: the limit this process has.
    long long file_size_limit = -1;
};

struct RunResult {
    std::string out;
    std::string err;
    int exit_code = -1; // -1 when ended by a signal
    int signal = 0;
    long peak_rss_kb = 0;           // the program's peak resident size
    bool timed_out = false;         // killed after timeout_seconds
    bool running_at_signal = false; // the program had not ended when signalled
    bool running_at_input = false;  // the program had not ended when input_after_output was sent
};

// The command that starts the program: LNSERIES_LAUNCHER (words split on
// blanks, e.g. "wine") ahead of LNSERIES_PROGRAM, or the built executable.
std::vector<std::string> program_command();

// True when the launcher is wine: the program under test is the Windows build.
bool launched_by_wine();

// True when the launcher is qemu: the program under test is another
// processor's build, and runs many times slower.
bool launched_by_qemu();

// The executable's file name as its failure report names it.
std::string program_module_name();

RunResult run_program(const RunOptions& options);

} // namespace lnseries::test
