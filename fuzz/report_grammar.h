// The shape of everything a run writes to standard output: the x prompt one
// or more times, then the N prompt, then the E prompt, then the report's
// header and its four lines; a run that ends early stops after a complete
// prompt or line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lnseries::fuzz {

struct DialogueShape {
    int x_prompts = 0;
    int n_prompts = 0;
    int e_prompts = 0;
    int report_parts = 0; // header and result lines written, 0 to 5
    std::int64_t counts[3] = {-1, -1, -1}; // terms shown on the three sum lines
    std::string problem;  // empty when the output has the shape
};

DialogueShape parse_dialogue(std::string_view out);

} // namespace lnseries::fuzz
