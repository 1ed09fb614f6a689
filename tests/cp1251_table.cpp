/*
 * Reads the CP1251 table file into 256 UTF-8 strings indexed by byte value, once, and hands
 * callers the same read-only table.
 */
#include "cp1251_table.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lnseries::test {
namespace {

std::vector<std::string> load()
{
    std::vector<std::string> utf8(256);
    std::ifstream in(LNSERIES_CP1251_TABLE);
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string byte, hex;
        fields >> byte >> hex;
        std::string& bytes = utf8.at(std::stoul(byte, nullptr, 16));
        // Two hex digits make one byte, so E282AC gives three; "-" leaves the entry empty.
        for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) {
            bytes += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
        }
        ++rows;
    }
    if (rows != 256) throw std::runtime_error("cannot read the 256 rows of " LNSERIES_CP1251_TABLE);
    return utf8;
}

} // namespace

const std::vector<std::string>& cp1251_utf8()
{
    // If loading throws, the next call tries again.
    static const std::vector<std::string> table = load();
    return table;
}

} // namespace lnseries::test
