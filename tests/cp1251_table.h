// The table of Python's cp1251 codec (tests/data/cp1251_utf8.txt), the
// reference for the program's conversions of CP1251 text, which the tests of
// several layers read.
#pragma once

#include <string>
#include <vector>

namespace lnseries::test {

// The UTF-8 of each CP1251 byte; empty for the byte the code page leaves
// unassigned (0x98). Throws when the table cannot be read whole.
const std::vector<std::string>& cp1251_utf8();

} // namespace lnseries::test
