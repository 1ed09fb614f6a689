// What the checks of every fuzz target share: the report of a finding, and
// an extended value of either form as the C library's long double.
#pragma once

#include "extended/extended_value.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace lnseries::fuzz {

// What the current input stands for, shown with every finding; set by a
// target before its checks when the text a check fails on does not say.
void describe_input(std::string description);

// Ends the run with a finding: what failed and the text it failed on go to
// standard error, then the process aborts and libFuzzer keeps the input.
[[noreturn]] void fail(std::string_view what, std::string_view text = {});

// The targets check the program's numbers against the C library, whose long
// double is the x87 80-bit format on the x86 hosts they run on: the same
// sign, exponent and significand, whichever form the build uses.
static_assert(std::numeric_limits<long double>::digits == 64 && std::endian::native == std::endian::little,
              "the fuzz targets compare with the x87 80-bit long double");

template <ExtendedValue E> long double to_long_double(const E& v)
{
    const std::uint64_t significand = v.significand();
    const auto top = static_cast<std::uint16_t>((v.sign_bit() ? 0x8000U : 0U) | v.biased_exponent());
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &top, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace lnseries::fuzz
