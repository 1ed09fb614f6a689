/*
 * Converts CP1251 text byte by byte to UTF-8, or keeps its bytes, and widens line ends when asked.
 * ASCII bytes pass unchanged, the letters from 0xC0 up are found by a fixed offset, and the bytes
 * between go through a table where zero marks an unassigned one.
 */
#include "command_line/output_text.h"

#include <cstdint>

namespace lnseries {
namespace {

// The characters of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr std::uint16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
constexpr unsigned char kFirstLetter = 0xC0;
constexpr std::uint16_t kFirstLetterCharacter = 0x0410;

std::string utf8(std::uint16_t character)
{
    if (character < 0x80) return std::string(1, static_cast<char>(character));
    if (character < 0x800) {
        // Two bytes carry 11 bits: 0x0410 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x10 = 0x90.
        return {static_cast<char>(0xC0 | (character >> 6)), static_cast<char>(0x80 | (character & 0x3F))};
    }
    return {static_cast<char>(0xE0 | (character >> 12)), static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
            static_cast<char>(0x80 | (character & 0x3F))};
}

} // namespace

std::string utf8_of_cp1251(unsigned char byte)
{
    if (byte < 0x80) return std::string(1, static_cast<char>(byte));
    // The letters are consecutive in both sets: 0xE0 gives 0x0410 + 0x20 = 0x0430.
    if (byte >= kFirstLetter) return utf8(static_cast<std::uint16_t>(kFirstLetterCharacter + (byte - kFirstLetter)));
    const std::uint16_t character = kUpperHalf[byte - 0x80];
    return character == 0 ? "?" : utf8(character);
}

std::string OutputText::operator()(std::string_view text) const
{
    std::string out;
    for (const char c : text) {
        // The CR goes in just ahead of its LF; text that already had CR LF would end up with two
        // CRs.
        if (c == '\n' && crlf_) out += '\r';
        if (cp1251_) out += c;
        else out += utf8_of_cp1251(static_cast<unsigned char>(c));
    }
    return out;
}

} // namespace lnseries
