// The command line's output as asked: the program's CP1251 texts in UTF-8
// (the default) or as they are, with LF or CR LF line ends.
#pragma once

#include <string>
#include <string_view>

namespace lnseries {

// The console output code page that shows the text as it is written.
inline constexpr unsigned kCodePageUtf8 = 65001;
inline constexpr unsigned kCodePageCyrillic = 1251;

class OutputText {
public:
    OutputText(bool cp1251, bool crlf) : cp1251_(cp1251), crlf_(crlf) {}

    unsigned code_page() const { return cp1251_ ? kCodePageCyrillic : kCodePageUtf8; }

    // CP1251 text whose lines end in LF, in the output's encoding and line ends.
    std::string operator()(std::string_view text) const;

private:
    bool cp1251_;
    bool crlf_;
};

// A CP1251 byte as UTF-8 ("?" for 0x98, which the code page leaves unassigned).
std::string utf8_of_cp1251(unsigned char byte);

} // namespace lnseries
