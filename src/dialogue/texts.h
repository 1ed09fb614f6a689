// The program's texts, CP1251 bytes as they are written.
#pragma once

#include <string_view>

namespace lnseries::texts {

// "Введите х в интервале от (-1, 1): " (the х that names x is Cyrillic)
inline constexpr std::string_view kPromptX =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xF5 \xE2 \xE8\xED\xF2\xE5\xF0\xE2\xE0\xEB\xE5 \xEE\xF2 (-1, 1): ";
// "Введите N>0: "
inline constexpr std::string_view kPromptN = "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 N>0: ";
// "Введите E в интервале от (0, 1): " (E is Latin)
inline constexpr std::string_view kPromptE =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 E \xE2 \xE8\xED\xF2\xE5\xF0\xE2\xE0\xEB\xE5 \xEE\xF2 (0, 1): ";

// "\r\nСуммы:\r\n"
inline constexpr std::string_view kHeader = "\r\n\xD1\xF3\xEC\xEC\xFB:\r\n";
// "Точная:        "
inline constexpr std::string_view kLabelExact = "\xD2\xEE\xF7\xED\xE0\xFF:        ";
// "Для N:         "
inline constexpr std::string_view kLabelN = "\xC4\xEB\xFF N:         ";
// "С учетом Е:    " (С and Е Cyrillic)
inline constexpr std::string_view kLabelTolerance = "\xD1 \xF3\xF7\xE5\xF2\xEE\xEC \xC5:    ";
// "С учетом Е/10: "
inline constexpr std::string_view kLabelContinued = "\xD1 \xF3\xF7\xE5\xF2\xEE\xEC \xC5/10: ";
// " слагаемых: "
inline constexpr std::string_view kTerms = " \xF1\xEB\xE0\xE3\xE0\xE5\xEC\xFB\xF5: ";
inline constexpr std::string_view kDeviation1 = " |s-s1| = ";
inline constexpr std::string_view kDeviation2 = " |s-s2| = ";
inline constexpr std::string_view kDeviation3 = " |s-s3| = ";

inline constexpr std::string_view kLineEnd = "\r\n";

} // namespace lnseries::texts
