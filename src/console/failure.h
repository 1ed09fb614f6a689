// Failures that end the run, and the report written for them on standard
// error before the process ends with exit code 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lnseries {

class Console;
struct NumericFault;

struct Failure {
    std::string class_name;
    std::string message;
    std::uintptr_t address; // code address of the failing statement
};

// The message of an EInOutError for an input/output code.
std::string io_error_message(std::uint32_t code);

Failure io_failure(std::uint32_t code, std::uintptr_t address);
Failure fault_failure(const NumericFault& fault);

// "Exception <class> in module <module> at <offset>.\r\n<message><mark>\r\n",
// the offset as 8 uppercase hexadecimal digits, the end mark "." unless the
// message is empty or already ends in ".".
std::string compose_report(const Failure& failure, std::string_view module, std::uintptr_t image_base);

// Writes out buffered standard output, then the report on standard error,
// and ends the process with exit code 1. A failure of that last write-out
// replaces the one given.
[[noreturn]] void report_failure(Console& console, Failure failure);

} // namespace lnseries
