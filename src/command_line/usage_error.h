// A command line that asks for no run the program can make.
#pragma once

#include <string>
#include <string_view>

namespace lnseries {

struct UsageError {
    std::string message; // one line, without the program's name
};

// An argument as a message shows it: between quotes, a control character
// as \xHH, so that the message stays one line.
std::string in_quotes(std::string_view argument);

} // namespace lnseries
