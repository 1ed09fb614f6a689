// What the failure report on standard error must look like.
#pragma once

#include <string>

namespace lnseries::test {

// True when `err` is exactly the report for the failure class and message
// (end mark included): "Exception <class> in module <module> at
// <8 uppercase hex digits>.\r\n<message>\r\n\r\n".
bool is_failure_report(const std::string& err, const std::string& class_name, const std::string& message);

} // namespace lnseries::test
