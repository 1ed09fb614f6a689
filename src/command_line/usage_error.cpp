/*
 * Makes an argument printable, writing bytes outside printable ASCII as hex escapes.
 */
#include "command_line/usage_error.h"

#include <cstdio>

namespace lnseries {

std::string in_quotes(std::string_view argument)
{
    std::string text = "'";
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
            continue;
        }
        // Backslash, x, two digits and the closing zero make five.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        text += escaped;
    }
    return text + "'";
}

} // namespace lnseries
