// What --help and --version print, ASCII with LF line ends.
#pragma once

#include <string>

namespace lnseries {

std::string usage_text();
// "lnseries " and the version of the build.
std::string version_text();

} // namespace lnseries
