#include "e2e/cp1251_text.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lnseries::test {
namespace {

// Each byte's UTF-8 bytes; "?" for the one the code page leaves unassigned.
std::array<std::string, 256> load_table()
{
    std::ifstream in(LNSERIES_CP1251_TABLE);
    if (!in) throw std::runtime_error("cannot read " LNSERIES_CP1251_TABLE);
    std::array<std::string, 256> table;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string byte, utf8;
        fields >> byte >> utf8;
        std::string bytes = "?";
        if (utf8 != "-") {
            bytes.clear();
            for (std::size_t i = 0; i + 1 < utf8.size(); i += 2) {
                bytes += static_cast<char>(std::stoi(utf8.substr(i, 2), nullptr, 16));
            }
        }
        table.at(std::stoul(byte, nullptr, 16)) = bytes;
    }
    return table;
}

} // namespace

std::string utf8_lf(std::string_view cp1251_crlf)
{
    static const std::array<std::string, 256> table = load_table();
    std::string out;
    for (std::size_t i = 0; i < cp1251_crlf.size(); ++i) {
        if (cp1251_crlf.substr(i, 2) == "\r\n") continue;
        out += table[static_cast<unsigned char>(cp1251_crlf[i])];
    }
    return out;
}

} // namespace lnseries::test
