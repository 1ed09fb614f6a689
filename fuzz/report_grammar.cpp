/*
 * Matches a run's output from front to back with a cursor that moves only past text it recognises.
 * The prompts are counted first, then the report's parts, each stage tried only when the one
 * before it was found. A rule that fails midway does not rewind, so the cursor stays where
 * matching stopped, and that is the offset reported if bytes are left.
 */
#include "report_grammar.h"

#include "dialogue/texts.h"

namespace lnseries::fuzz {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

struct Cursor {
    std::string_view text;
    std::size_t pos = 0;

    bool done() const { return pos == text.size(); }
    bool take(std::string_view s)
    {
        // Near the end substr gives a shorter piece, which compares unequal. A failed take leaves
        // pos alone, so another text can be tried at the same place.
        if (text.substr(pos, s.size()) != s) return false;
        pos += s.size();
        return true;
    }
    std::size_t digits()
    {
        const std::size_t start = pos;
        while (pos < text.size() && digit(text[pos])) ++pos;
        return pos - start;
    }
};

// A sum or s in the fixed form with 10 decimals: every one lies between -37
// and 1, so one or two integer digits, no leading zero in two.
bool fixed_sum(Cursor& c)
{
    c.take("-");
    const std::size_t start = c.pos;
    const std::size_t integers = c.digits();
    if (integers < 1 || integers > 2 || (integers == 2 && c.text[start] == '0')) return false;
    return c.take(".") && c.digits() == 10;
}

// A term count in the integer form of width 3; counts are never negative.
bool count(Cursor& c, std::int64_t& value)
{
    const std::size_t start = c.pos;
    while (c.take(" ")) {}
    const std::size_t digits_at = c.pos;
    const std::size_t n = c.digits();
    if (n == 0 || n > 10 || (n > 1 && c.text[digits_at] == '0')) return false;
    // Blanks may only pad to three characters: 7 needs two blanks, 42 one, and 1000 none.
    if (c.pos - start != (n < 3 ? 3 : n)) return false;
    value = std::stoll(std::string(c.text.substr(digits_at, n)));
    // Ten digits always fit stoll, so a count such as 3000000000 is refused here rather than
    // throwing.
    return value <= 2147483647;
}

// A deviation in the exponent form of width 23; never negative.
bool deviation(Cursor& c)
{
    // The parts add up to the width: 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23.
    if (!c.take(" ") || c.digits() != 1 || !c.take(".") || c.digits() != 14 || !c.take("E")) return false;
    if (!c.take("+") && !c.take("-")) return false;
    return c.digits() == 4;
}

bool sum_line(Cursor& c, std::string_view label, std::string_view deviation_label, std::int64_t& terms)
{
    return c.take(label) && fixed_sum(c) && c.take(texts::kTerms) && count(c, terms) && c.take(deviation_label) &&
           deviation(c) && c.take(texts::kLineEnd);
}

} // namespace

DialogueShape parse_dialogue(std::string_view out)
{
    DialogueShape shape;
    Cursor c{out};
    while (c.take(texts::kPromptX)) ++shape.x_prompts;
    while (shape.x_prompts > 0 && c.take(texts::kPromptN)) ++shape.n_prompts;
    while (shape.n_prompts > 0 && c.take(texts::kPromptE)) ++shape.e_prompts;
    if (shape.x_prompts == 0) shape.problem = "no x prompt";
    if (shape.e_prompts > 0 && c.take(texts::kHeader) && c.take(texts::kLineEnd)) {
        shape.report_parts = 1;
        const bool reference = c.take(texts::kLabelExact) && fixed_sum(c) && c.take(texts::kLineEnd);
        if (reference) {
            shape.report_parts = 2;
            const std::string_view labels[3] = {texts::kLabelN, texts::kLabelTolerance, texts::kLabelContinued};
            const std::string_view deviations[3] = {texts::kDeviation1, texts::kDeviation2, texts::kDeviation3};
            for (int i = 0; i < 3 && sum_line(c, labels[i], deviations[i], shape.counts[i]); ++i) ++shape.report_parts;
        }
    }
    // Output that stops after a complete prompt or line has nothing left over and passes with
    // lower counts; an earlier problem is kept.
    if (!c.done() && shape.problem.empty()) shape.problem = "unexpected bytes at offset " + std::to_string(c.pos);
    return shape;
}

} // namespace lnseries::fuzz
