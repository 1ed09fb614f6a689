// The program run with arguments: the same sums as the dialogue for X, N and
// E given on the command line, without prompts and without the closing wait,
// as text, CSV or JSON.
#pragma once

#include <string>
#include <vector>

namespace lnseries {

class System;

// Never returns: the process ends with exit code 0 after the output, 1 after
// a failure of the run (its output cannot be written, a term index would
// pass 2147483647), 2 for a command line that asks for no run it can make.
// `arguments` without the program's name.
[[noreturn]] void run_command_line(System& system, const std::vector<std::string>& arguments);

} // namespace lnseries
