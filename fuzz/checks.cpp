/*
 * Keeps one description of the current input in shared state: describe_input replaces it, and fail
 * adds it to the finding it prints before aborting.
 */
#include "checks.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace lnseries::fuzz {
namespace {

std::string input_description;

} // namespace

void describe_input(std::string description) { input_description = std::move(description); }

void fail(std::string_view what, std::string_view text)
{
    // The precision bounds the print, since a string_view need not end in a null.
    std::fprintf(stderr, "finding: %.*s", static_cast<int>(what.size()), what.data());
    if (!text.empty()) std::fprintf(stderr, ": \"%.*s\"", static_cast<int>(text.size()), text.data());
    if (!input_description.empty()) std::fprintf(stderr, " for %s", input_description.c_str());
    std::fputc('\n', stderr);
    std::abort();
}

} // namespace lnseries::fuzz
