// The real read with the line read, from arbitrary standard input: every
// statement's token, value, pending code and stop position are checked
// against the plain input model and the C library's own decimal conversion.
#include "checks.h"
#include "input_model.h"

#include "console/number_reading.h"
#include "extended/numeric_environment.h"
#include "extended/numeric_fault.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace lnseries::fuzz {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The token as the real read's rules take it apart: the digits, the count of
// fraction digits and the total power of ten; empty when it is not a number.
struct RealSyntax {
    bool negative = false;
    std::string digits;
    long long power = 0; // exponent - fraction digits, capped far out
};

std::optional<RealSyntax> real_syntax(const std::string& t)
{
    RealSyntax r;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) r.negative = t[i++] == '-';
    if (i == t.size() && i > 0) return std::nullopt;
    for (; i < t.size() && digit(t[i]); ++i) r.digits += t[i];
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && digit(t[i]); ++i, --r.power) r.digits += t[i];
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) minus = t[i++] == '-';
        if (i == t.size()) return std::nullopt;
        long long e = 0;
        for (; i < t.size(); ++i) {
            if (!digit(t[i])) return std::nullopt;
            e = std::min(1000000LL, e * 10 + (t[i] - '0'));
        }
        r.power += minus ? -e : e;
    }
    if (i != t.size()) return std::nullopt;
    return r;
}

// Digit by digit and three scaling steps, each rounded to 64 bits: well
// within 2^-56 of the correctly rounded value, or a few subnormal steps.
bool close_enough(long double got, long double want)
{
    const long double error = std::fabs(got - want);
    return error <= std::fabs(want) * 0x1p-56L || error <= 4 * LDBL_TRUE_MIN;
}

void check_value(const std::string& token, const RealSyntax& syntax, std::optional<long double> got)
{
    if (syntax.power >= 5120) {
        if (!got || !std::isinf(*got) || std::signbit(*got) != syntax.negative) fail("total exponent >= 5120 is not infinity", token);
        return;
    }
    if (syntax.power <= -5120) {
        if (!got || *got != 0 || std::signbit(*got) != syntax.negative) fail("total exponent <= -5120 is not zero", token);
        return;
    }
    const std::string text = (syntax.digits.empty() ? "0" : syntax.digits) + "e" + std::to_string(syntax.power);
    long double want = std::strtold(text.c_str(), nullptr);
    if (syntax.negative) want = -want;
    if (!got) {
        // Overflow ends the read only where the value is beyond the range.
        if (!(std::fabs(want) >= LDBL_MAX * (1 - 0x1p-56L))) fail("overflow raised for a value in range", token);
        return;
    }
    if (std::isnan(*got) || std::isinf(*got)) fail("not finite below the scaling limit", token);
    if (std::signbit(*got) != syntax.negative) fail("sign bit differs from the sign", token);
    if (std::isinf(want) ? std::fabs(*got) < LDBL_MAX * (1 - 0x1p-56L) : !close_enough(*got, want)) {
        std::fprintf(stderr, "got %.21Lg want %.21Lg\n", *got, want);
        fail("value differs", token);
    }
}

// The real read of one statement, checked against the model (the line read
// that follows is run_read_statements's).
std::optional<std::string> statement(Console& console, InputModel& model)
{
    const std::string token = model.token(kRealTokenLimit);
    std::optional<long double> got;
    try {
        got = to_long_double(read_real(console));
    } catch (const NumericFault& fault) {
        if (fault.fault != Fault::overflow) fail("a fault other than overflow", token);
    }
    const std::uint32_t pending = console.take_pending();
    const std::optional<RealSyntax> syntax = real_syntax(token);
    if (token.empty()) {
        if (!got || *got != 0 || std::signbit(*got) || pending != 0) fail("end of input does not give +0", token);
    } else if (!syntax) {
        if (pending != kCodeInvalidNumber || !got || *got != 0) fail("a token that is not a number is not refused", token);
    } else {
        if (pending != 0) fail("a number leaves a pending code", token);
        check_value(token, *syntax, got);
        if (!got) return std::nullopt; // the run would end here
    }
    return token;
}

} // namespace
} // namespace lnseries::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lnseries;
    load_numeric_environment();
    fuzz::run_read_statements(data, size, fuzz::statement);
    return 0;
}
