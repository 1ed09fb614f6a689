// Text put together piece by piece. GCC 12 at -O3 takes "literal" + a
// temporary std::string for overlapping copies (-Wrestrict, a false
// positive); appending to one string gives it nothing to take.
#pragma once

#include <string>
#include <string_view>

namespace lnseries {

template <class... Parts>
std::string concat(const Parts&... parts)
{
    std::string text;
    (text += ... += parts);
    return text;
}

} // namespace lnseries
