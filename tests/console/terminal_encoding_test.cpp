// The conversion between the console code page 1251 and a UTF-8 terminal,
// checked against the table of Python's cp1251 codec; replacement by "?" of
// what cannot be converted; characters split between calls; the locale's
// encoding.
#include "console/terminal_encoding.h"
#include "cp1251_table.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>


namespace lnseries::test {
namespace {

// Returns only what this call produced. The converter holds an unfinished character between calls,
// so an empty result can mean that more bytes are awaited.
std::string converted(EncodingConverter& converter, std::string_view in)
{
    std::string out;
    converter.convert(in, out);
    return out;
}

// The source encoding comes first, the target second. An unknown name gives a null pointer, hence
// the check in each test before use.
std::unique_ptr<EncodingConverter> to_terminal() { return EncodingConverter::open("CP1251", "UTF-8"); }
std::unique_ptr<EncodingConverter> from_terminal() { return EncodingConverter::open("UTF-8", "CP1251"); }

TEST(TerminalEncodingTest, EveryByteIsShownAsTheCp1251CodecShowsIt)
{
    const std::vector<std::string> table = cp1251_utf8();
    auto converter = to_terminal();
    ASSERT_TRUE(converter);
    std::string all_bytes, all_shown;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        // The table has an empty string for the unassigned byte, and the converter must show a
        // question mark there.
        const std::string shown = table[b].empty() ? "?" : table[b];
        EXPECT_EQ(converted(*converter, byte), shown) << "byte " << b;
        all_bytes += byte;
        all_shown += shown;
    }
    EXPECT_TRUE(table[0x98].empty()) << "0x98 is the slot CP1251 leaves unassigned";
    // The same converter takes all bytes again in one call; the result must equal the pieces
    // joined, so block size makes no difference.
    EXPECT_EQ(converted(*converter, all_bytes), all_shown) << "one block of all 256 bytes";
}

TEST(TerminalEncodingTest, EveryTypedCharacterBecomesItsByteAlsoWhenSplitBetweenReads)
{
    const std::vector<std::string> table = cp1251_utf8();
    auto converter = from_terminal();
    ASSERT_TRUE(converter);
    for (int b = 0; b < 256; ++b) {
        const std::string& typed = table[b];
        // The unassigned byte has no UTF-8 form that could be typed.
        if (typed.empty()) continue;
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(converted(*converter, typed), byte) << "byte " << b;
        std::string out;
        // Feeds all bytes but the last, one per call. The euro sign E2 82 AC gives nothing for E2
        // and 82, then 0x88 for AC; for an ASCII character the loop does not run at all.
        for (std::size_t i = 0; i + 1 < typed.size(); ++i) converter->convert(typed.substr(i, 1), out);
        EXPECT_EQ(out, "") << "nothing before the last byte of the character for byte " << b;
        converter->convert(typed.substr(typed.size() - 1), out);
        EXPECT_EQ(out, byte) << "byte " << b << " typed one byte per read";
    }
}

TEST(TerminalEncodingTest, WhatCannotBeConvertedBecomesAQuestionMark)
{
    struct Case {
        const char* what;
        std::string typed;
        std::string bytes;
    };
    // A whole character that CP1251 lacks costs one question mark, not one per byte: E6 97 A5
    // becomes a single "?". After a broken sequence the next good character is kept. Literals such
    // as "\x80" "5" are split because a hex escape would swallow the digit.
    const Case cases[] = {
        {"a CJK letter", "a\xE6\x97\xA5z", "a?z"},
        {"a Latin letter with diaeresis", "\xC3\xA4", "?"},
        {"a character beyond the BMP", "\xF0\x9F\x98\x80!", "?!"},
        {"a lone continuation byte", "\x80" "5", "?5"},
        {"a byte that UTF-8 never uses", "1\xFF" "2", "1?2"},
        {"a lead byte cut short by a letter", "\xD0" "A", "?A"},
        {"two Cyrillic letters around a refused one", "\xD0\xB4\xE6\x97\xA5\xD0\xB4", "\xE4?\xE4"},
    };
    auto converter = from_terminal();
    ASSERT_TRUE(converter);
    for (const Case& c : cases) EXPECT_EQ(converted(*converter, c.typed), c.bytes) << c.what;
}

TEST(TerminalEncodingTest, AnIncompleteCharacterAtTheEndBecomesAQuestionMark)
{
    auto converter = from_terminal();
    ASSERT_TRUE(converter);
    std::string out;
    // E2 82 is the start of a three-byte character, so it is held back; finish then turns both
    // bytes into one question mark.
    converter->convert("x\xE2\x82", out);
    EXPECT_EQ(out, "x");
    converter->finish(out);
    EXPECT_EQ(out, "x?");
    converter->finish(out);
    EXPECT_EQ(out, "x?") << "nothing is held after the end";
    EXPECT_EQ(converted(*converter, "\xE2\x82\xAC"), "\x88") << "a new character after the end";
}

TEST(TerminalEncodingTest, UnknownEncodingGivesNoConverter)
{
    EXPECT_FALSE(EncodingConverter::open("CP1251", "NO-SUCH-ENCODING"));
    EXPECT_FALSE(EncodingConverter::open("NO-SUCH-ENCODING", "CP1251"));
    EXPECT_EQ(code_page_encoding(1251), "CP1251");
}

TEST(TerminalEncodingTest, LocaleEncodingIsUtf8InTheCAndUtf8LocalesAndLeavesTheProgramsLocale)
{
    // The last name belongs to no installed locale. Its KOI8-R suffix must not be believed, and
    // the answer falls back to UTF-8.
    const char* locales[] = {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.KOI8-R"};
    for (const char* locale : locales) {
        ASSERT_EQ(setenv("LC_ALL", locale, 1), 0);
        EXPECT_EQ(locale_encoding(), "UTF-8") << locale;
        // A null locale argument only queries. The lookup may not leave the process in another
        // locale, since that would change C library functions such as number formatting and
        // character classes.
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "after " << locale;
    }
    unsetenv("LC_ALL");
}

// A locale built for the test alone, in its own folder (LOCPATH).
TEST(TerminalEncodingTest, LocaleEncodingIsTheCodesetOfAnotherLocale)
{
    // A writable array, since mkdtemp puts the final name over the X characters.
    char dir[] = "/tmp/lnseries-locale-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string folder = dir;
    const std::string build = "localedef -i ru_RU -f KOI8-R " + folder + "/ru_RU.KOI8-R </dev/null >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        // GTEST_SKIP returns from the test, so the folder has to be removed first.
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "localedef or the ru_RU locale sources (Debian package locales) are missing";
    }
    // glibc searches the folder in LOCPATH for locales, which makes the new one available without
    // installing it. Unlike the invented name in the test above, this locale can be loaded, so its
    // own codeset is expected.
    setenv("LOCPATH", dir, 1);
    setenv("LC_ALL", "ru_RU.KOI8-R", 1);
    EXPECT_EQ(locale_encoding(), "KOI8-R");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    // The environment belongs to the whole process; left set, these variables would reach later
    // tests.
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace lnseries::test
