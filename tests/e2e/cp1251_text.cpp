/*
 * Turns expected CP1251 text with CR LF into UTF-8 with LF, the form the program writes when no
 * option asks otherwise.
 */
#include "e2e/cp1251_text.h"

#include "cp1251_table.h"

namespace lnseries::test {

std::string utf8_lf(std::string_view cp1251_crlf)
{
    std::string out;
    for (std::size_t i = 0; i < cp1251_crlf.size(); ++i) {
        // Skips only the CR; the LF is converted on the next pass.
        if (cp1251_crlf.substr(i, 2) == "\r\n") continue;
        const std::string& utf8 = cp1251_utf8()[static_cast<unsigned char>(cp1251_crlf[i])];
        out += utf8.empty() ? "?" : utf8;
    }
    return out;
}

} // namespace lnseries::test
