// The one run of the program, from console set-up to the end of the process.
#pragma once

namespace lnseries {

class System;

// Never returns: the process ends with exit code 0 after the closing wait,
// or 1 after a failure report.
[[noreturn]] void run(System& system);

} // namespace lnseries
