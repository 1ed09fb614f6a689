// The program's CP1251 text with CR LF line ends as the command line writes
// it by default: UTF-8 with LF, converted by the table of Python's cp1251
// codec (tests/data/cp1251_utf8.txt), not by the program's own conversion.
#pragma once

#include <string>
#include <string_view>

namespace lnseries::test {

std::string utf8_lf(std::string_view cp1251_crlf);

} // namespace lnseries::test
