#include "console/failure.h"

#include "console/console.h"
#include "extended/numeric_fault.h"
#include "extended/processor.h"

#include <cstdio>

namespace lnseries {
namespace {

// The code of a failed write to a disk file. The console never sets it (a
// full disk comes as the system's kErrorDiskFull), but a code keeps its
// message wherever it comes from.
constexpr std::uint32_t kCodeDiskWrite = 101;

const char* fault_class(Fault f)
{
    switch (f) {
    case Fault::overflow: return "EOverflow";
    case Fault::zero_divide: return "EZeroDivide";
    case Fault::invalid_op: return "EInvalidOp";
    case Fault::integer_overflow: return "EIntOverflow";
    }
    return "EInvalidOp";
}

const char* fault_message(Fault f)
{
    switch (f) {
    case Fault::overflow: return "Floating point overflow";
    case Fault::zero_divide: return "Floating point division by zero";
    case Fault::invalid_op: return "Invalid floating point operation";
    case Fault::integer_overflow: return "Integer overflow";
    }
    return "Invalid floating point operation";
}

// Takes a code left by the final write-out of standard output.
[[gnu::noinline]] bool replace_by_pending(Console& console, Failure& failure)
{
    const std::uint32_t code = console.take_pending();
    if (code == 0) return false;
    failure = io_failure(code, LNSERIES_CALLER_ADDRESS());
    return true;
}

} // namespace

std::string io_error_message(std::uint32_t code)
{
    switch (code) {
    case kErrorFileNotFound: return "File not found";
    case kErrorPathNotFound: return "Invalid filename";
    case kErrorTooManyOpenFiles: return "Too many open files";
    case kErrorAccessDenied: return "File access denied";
    case kCodeEndOfFile: return "Read beyond end of file";
    case kCodeDiskWrite: return "Disk full";
    case kCodeInvalidNumber: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

Failure io_failure(std::uint32_t code, std::uintptr_t address)
{
    return Failure{"EInOutError", io_error_message(code), address};
}

Failure fault_failure(const NumericFault& fault)
{
    return Failure{fault_class(fault.fault), fault_message(fault.fault), fault.address};
}

std::string compose_report(const Failure& failure, std::string_view module, std::uintptr_t image_base)
{
    char offset[16];
    std::snprintf(offset, sizeof offset, "%08X",
                  static_cast<unsigned>(static_cast<std::uint32_t>(failure.address - image_base)));
    const bool mark = !failure.message.empty() && failure.message.back() != '.';
    std::string text = "Exception " + failure.class_name + " in module ";
    text.append(module);
    text += " at ";
    text += offset;
    text += ".\r\n" + failure.message + (mark ? "." : "") + "\r\n";
    return text;
}

void report_failure(Console& console, Failure failure)
{
    System& system = console.system();
    // The system has taken the failure over: no report, and nothing more is
    // written; the process still ends with exit code 1.
    if (!system.offer_unhandled_failure(failure.address)) end_process(system, 1);
    // At most one more round: the write-out empties the buffer.
    do {
        console.write_out();
    } while (replace_by_pending(console, failure));
    std::string text = compose_report(failure, system.module_name(), system.image_base());
    system.ansi_to_oem(text);
    const Handle err = system.std_handle(StdStream::error);
    system.write(err, text.data(), text.size());
    system.write(err, "\r\n", 2);
    // The end of the run: the buffer is empty, so closing writes nothing.
    end_process(system, 1);
}

} // namespace lnseries
