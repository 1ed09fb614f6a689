// The operands X, N and E, each one number token read by the dialogue's
// number reading and stored as the dialogue stores it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lnseries {

struct Parameters {
    double x;
    std::int32_t n;
    double e;
};

// Throws UsageError for a count other than three, or for the first operand
// that is not one number token of the dialogue's reading, or whose value
// lies outside its range (a value beyond binary64 among them).
Parameters read_operands(const std::vector<std::string>& operands);

} // namespace lnseries
