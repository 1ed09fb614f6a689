// The command line's output: the program's CP1251 texts in UTF-8 or as they
// are, with LF or CR LF.
#include "command_line/output_text.h"

#include <gtest/gtest.h>

#include "cp1251_table.h"

#include <string>
#include <vector>

namespace lnseries::test {
namespace {

// Every byte against the table of Python's cp1251 codec.
TEST(OutputTextTest, EveryByteAsPythonsCodecGivesIt)
{
    const std::vector<std::string>& table = cp1251_utf8();
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(utf8_of_cp1251(static_cast<unsigned char>(b)), table[b].empty() ? "?" : table[b]) << b;
    }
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
