/*
 * Matches a whole failure report against the fixed text before and after the eight hex digits, the
 * only part left free.
 */
#include "e2e/expectations.h"

#include "e2e/process.h"

namespace lnseries::test {

bool is_failure_report(const std::string& err, const std::string& class_name, const std::string& message)
{
    const std::string head = "Exception " + class_name + " in module " + program_module_name() + " at ";
    const std::string tail = ".\r\n" + message + "\r\n\r\n";
    // The exact length comes first, so missing or extra text fails here and the digit loop stays
    // inside err.
    if (err.size() != head.size() + 8 + tail.size()) return false;
    if (err.compare(0, head.size(), head) != 0 || err.compare(head.size() + 8, tail.size(), tail) != 0) return false;
    for (std::size_t i = head.size(); i < head.size() + 8; ++i) {
        const char c = err[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

} // namespace lnseries::test
