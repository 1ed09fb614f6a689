#include "command_line/binary64_text.h"

#include <bit>
#include <charconv>
#include <cstdint>

namespace lnseries {
namespace {

constexpr int kFractionBits = 52;
constexpr int kExponentBias = 1023;
constexpr int kFractionDigits = kFractionBits / 4;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
constexpr int kSignificantDigits = 17;

// The fraction's 13 hexadecimal digits less their trailing zeros, with the
// point ahead; nothing for a zero fraction.
std::string fraction_digits(std::uint64_t fraction)
{
    std::string digits;
    for (int i = kFractionDigits - 1; i >= 0; --i) digits += "0123456789abcdef"[(fraction >> (4 * i)) & 0xF];
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits.empty() ? digits : "." + digits;
}

} // namespace

std::string hex_text(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const std::uint64_t fraction = bits & kFractionMask;
    const int biased = static_cast<int>((bits >> kFractionBits) & 0x7FF);
    std::string text = bits >> 63 ? "-0x" : "0x";
    if (biased == 0 && fraction == 0) return text + "0p+0";
    // A subnormal has the exponent of the smallest normal and leading digit 0.
    const int exponent = biased == 0 ? 1 - kExponentBias : biased - kExponentBias;
    text += biased == 0 ? "0" : "1";
    text += fraction_digits(fraction);
    text += exponent < 0 ? "p-" : "p+";
    return text + std::to_string(exponent < 0 ? -exponent : exponent);
}

std::string decimal_text(double v)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, kSignificantDigits);
    return std::string(buffer, result.ptr);
}

} // namespace lnseries
