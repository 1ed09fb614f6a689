// The acceptance cases: complete runs with their exact expected outcome, one
// JSON object a line. Strings hold bytes: each character U+0000..U+00FF
// stands for the byte of the same value.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lnseries::test {

struct AcceptanceCase {
    std::string group;
    std::string stdin_bytes;
    std::vector<std::string> accepted_stdout;
    int exit_code = 0;
    std::optional<std::string> failure_class;
    std::optional<std::string> failure_message; // end mark included
};

std::vector<AcceptanceCase> load_acceptance_cases(const std::string& path);

} // namespace lnseries::test
