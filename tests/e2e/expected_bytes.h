// Bytes the program writes, as its users see them documented: the prompts
// and the report of the first worked example (x = 0.5, N = 5, E = 0.001).
#pragma once

#include <string>

namespace lnseries::test {

inline const std::string kPromptX =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xF5 \xE2 \xE8\xED\xF2\xE5\xF0\xE2\xE0\xEB\xE5 \xEE\xF2 (-1, 1): ";
inline const std::string kPromptN = "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 N>0: ";
inline const std::string kPromptE =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 E \xE2 \xE8\xED\xF2\xE5\xF0\xE2\xE0\xEB\xE5 \xEE\xF2 (0, 1): ";
inline const std::string kPrompts = kPromptX + kPromptN + kPromptE;

inline const std::string kHeader = "\r\n\xD1\xF3\xEC\xEC\xFB:\r\n\r\n";
inline const std::string kLabelExact = "\xD2\xEE\xF7\xED\xE0\xFF:        ";
inline const std::string kLabelN = "\xC4\xEB\xFF N:         ";

// The seven report lines for x = 0.5, N = 5, E = 0.001.
inline const std::string kReportHalf =
    kHeader + kLabelExact + "0.4054651081\r\n" + kLabelN +
    "0.4072916667 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5:   5 |s-s1| =  1.82655855850228E-0003\r\n"
    "\xD1 \xF3\xF7\xE5\xF2\xEE\xEC \xC5:    0.4058035714 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5:   7 |s-s2| =  "
    "3.38463320407045E-0004\r\n"
    "\xD1 \xF3\xF7\xE5\xF2\xEE\xEC \xC5/10: 0.4055323041 \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5:   9 |s-s3| =  "
    "6.71959592959404E-0005\r\n";

// The whole output for x = 0.5, N = 5, E = 0.001.
inline const std::string kRunHalf = kPrompts + kReportHalf;

} // namespace lnseries::test
