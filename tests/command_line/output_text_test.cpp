// The command line's output: the program's CP1251 texts in UTF-8 or as they
// are, with LF or CR LF.
#include "command_line/output_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace lnseries::test {
namespace {

std::string bytes_of_hex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Every byte against the table of Python's cp1251 codec.
TEST(OutputTextTest, EveryByteAsPythonsCodecGivesIt)
{
    std::ifstream table(LNSERIES_CP1251_TABLE);
    ASSERT_TRUE(table) << LNSERIES_CP1251_TABLE;
    int bytes = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string byte, utf8;
        fields >> byte >> utf8;
        const auto b = static_cast<unsigned char>(std::stoi(byte, nullptr, 16));
        EXPECT_EQ(utf8_of_cp1251(b), utf8 == "-" ? "?" : bytes_of_hex(utf8)) << byte;
        ++bytes;
    }
    EXPECT_EQ(bytes, 256);
}

TEST(OutputTextTest, EncodingsAndLineEnds)
{
    const std::string text = "\xD1\xF3\xEC\xEC\xFB:\n|s-s1|\n"; // "Суммы:"
    EXPECT_EQ(OutputText(false, false)(text), "Суммы:\n|s-s1|\n");
    EXPECT_EQ(OutputText(false, true)(text), "Суммы:\r\n|s-s1|\r\n");
    EXPECT_EQ(OutputText(true, false)(text), text);
    EXPECT_EQ(OutputText(true, true)(text), "\xD1\xF3\xEC\xEC\xFB:\r\n|s-s1|\r\n");
    EXPECT_EQ(OutputText(false, false).code_page(), 65001U);
    EXPECT_EQ(OutputText(true, false).code_page(), 1251U);
}

} // namespace
} // namespace lnseries::test
