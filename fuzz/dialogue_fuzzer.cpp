// The whole run from arbitrary standard input, on a pipe, a disk file and a
// console, with and without a failing read or write. Checked: the run ends
// with exit code 0 after a complete report or with exit code 1 after one of
// the failure reports the run can give; standard output has the shape of
// prompts and report lines; a run with a failure wrote exactly a prefix of
// what the run without it wrote.
#include "checks.h"
#include "input_model.h"
#include "report_grammar.h"

#include "console/failure.h"
#include "dialogue/parameter_entry.h"
#include "dialogue/run.h"
#include "dialogue/texts.h"
#include "extended/extended.h"
#include "extended/numeric_environment.h"
#include "extended/numeric_fault.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace lnseries::fuzz {
namespace {

// Runs with more terms than this are left out: they only take time.
constexpr std::int64_t kTermBudget = 100000;

struct Faults {
    FileType output = FileType::pipe;
    std::size_t failing_write = 0;
    std::uint32_t write_error = 0;
    int failing_fill = 0;
    std::uint32_t read_error = 0;
};

struct Outcome {
    int code = -1;
    std::string out, err;
    bool read_failed = false, write_failed = false;
};

Outcome run_once(const std::string& input, std::size_t fill_limit, const Faults& f)
{
    FuzzSystem system;
    system.input = input;
    system.fill_limit = fill_limit;
    system.output_type = f.output;
    system.failing_write = f.failing_write;
    system.write_error = f.write_error;
    system.failing_fill = f.failing_fill;
    system.read_error = f.read_error;
    Outcome o;
    try {
        run(system);
    } catch (const test::ProcessExit& e) {
        o.code = e.code;
    }
    o.out = system.out;
    o.err = system.err;
    o.read_failed = system.read_failed();
    o.write_failed = system.write_failed();
    return o;
}

// The number of terms the tolerance loops take, up to the budget.
std::int64_t tolerance_terms(double x, double e)
{
    const Extended ex = Extended::from_double(x);
    const Extended limits[2] = {Extended::from_double(e), Extended::from_double((Extended::from_double(e) /
                                                                               Extended::from_int32(10)).store())};
    double a = x;
    std::int32_t k = 1;
    for (const Extended& limit : limits) {
        while ((Extended::from_double(a) / Extended::from_int32(k)).abs() > limit) {
            if (k > kTermBudget) return k;
            ++k;
            a = (-Extended::from_double(a) * ex).store();
        }
    }
    return k;
}

// The parameters the run will accept, when it gets that far.
struct Parameters {
    double x, e;
    std::int32_t n;
};

std::optional<Parameters> accepted_parameters(const std::string& input)
{
    FuzzSystem system;
    system.input = input;
    Console console(system);
    try {
        const double x = enter_x(console);
        const std::int32_t n = enter_n(console);
        const double e = enter_e(console);
        return Parameters{x, e, n};
    } catch (const Failure&) {
    } catch (const NumericFault&) {
    }
    return std::nullopt;
}

bool is_report(const std::string& err, const std::string& class_name, const std::string& message)
{
    const std::string head = "Exception " + class_name + " in module lnseries at ";
    const std::string tail = ".\r\n" + message + "\r\n\r\n";
    if (err.size() != head.size() + 8 + tail.size() || err.compare(0, head.size(), head) != 0) return false;
    for (std::size_t i = head.size(); i < head.size() + 8; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(err[i])) || std::islower(static_cast<unsigned char>(err[i]))) {
            return false;
        }
    }
    return err.compare(head.size() + 8, tail.size(), tail) == 0;
}

bool ends_with(const std::string& s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A run without injected faults.
void check_plain_run(const Outcome& o, const std::optional<Parameters>& p)
{
    if (o.code != 0 && o.code != 1) fail("exit code", std::to_string(o.code));
    const DialogueShape shape = parse_dialogue(o.out);
    if (!shape.problem.empty()) fail("output shape", shape.problem);
    if (o.code == 0) {
        if (!o.err.empty()) fail("a report after a complete run");
        if (!p || shape.report_parts != 5) fail("exit 0 without the whole report");
        if (shape.counts[0] != p->n) fail("the N line shows another count");
        if (shape.counts[2] < shape.counts[1]) fail("s3 has fewer terms than s2");
        return;
    }
    if (shape.report_parts != 0 || p) fail("a failure after the parameters were accepted");
    const bool at_x = ends_with(o.out, texts::kPromptX), at_n = ends_with(o.out, texts::kPromptN);
    const bool at_e = ends_with(o.out, texts::kPromptE);
    const bool known = is_report(o.err, "EInOutError", "Invalid numeric input.") ||
                       ((at_n || at_e) && is_report(o.err, "EInOutError", "Read beyond end of file.")) ||
                       ((at_x || at_e) && is_report(o.err, "EOverflow", "Floating point overflow."));
    if (!known) fail("an unexpected failure report", o.err);
}

std::string io_message(std::uint32_t code) { return io_error_message(code) + "."; }

// A run with injected faults against the same run without them.
void check_faulted_run(const Outcome& o, const Outcome& plain, const Faults& f)
{
    if (!o.read_failed && !o.write_failed) {
        if (o.code != plain.code || o.out != plain.out || o.err != plain.err) fail("an untriggered fault changed the run");
        return;
    }
    if (o.code != 1) fail("a failed read or write did not end the run with exit code 1");
    if (plain.out.compare(0, o.out.size(), o.out) != 0 || o.out.size() > plain.out.size()) {
        fail("output is not a prefix of the run without the fault");
    }
    if (o.write_failed) {
        if (!is_report(o.err, "EInOutError", io_message(f.write_error))) fail("write failure report", o.err);
        if (f.output != FileType::character && o.out.size() % 128 != 0) fail("a partial buffer before the failure");
    } else {
        const bool known = is_report(o.err, "EInOutError", io_message(f.read_error)) ||
                           is_report(o.err, "EInOutError", "Invalid numeric input.") ||
                           is_report(o.err, "EOverflow", "Floating point overflow.");
        if (!known) fail("read failure report", o.err);
    }
    if (f.output == FileType::character && !o.out.empty() && !parse_dialogue(o.out).problem.empty()) {
        fail("a console lost part of a statement");
    }
}

Faults faults_of(std::uint8_t writes, std::uint8_t reads)
{
    static const FileType types[4] = {FileType::pipe, FileType::disk, FileType::character, FileType::pipe};
    static const std::uint32_t read_errors[4] = {kErrorAccessDenied, kErrorBrokenPipe, kErrorIoDevice, 2};
    Faults f;
    f.output = types[writes & 3];
    f.failing_write = (writes >> 2) & 15;
    f.write_error = (writes & 0x40) ? kErrorBrokenPipe : kErrorDiskFull;
    f.failing_fill = reads & 63;
    f.read_error = read_errors[reads >> 6];
    return f;
}

} // namespace
} // namespace lnseries::fuzz

// Input: one byte for the output type and a failing write, one byte for a
// failing fill, then the standard input as plan_input() makes it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lnseries;
    using namespace lnseries::fuzz;
    if (size < 2) return 0;
    const Faults faults = faults_of(data[0], data[1]);
    const InputPlan plan = plan_input(data + 2, size - 2);
    const std::optional<Parameters> p = accepted_parameters(plan.bytes);
    if (p && (p->n > kTermBudget || tolerance_terms(p->x, p->e) > kTermBudget)) return 0;

    const Outcome plain = run_once(plan.bytes, plan.fill_limit, Faults{});
    check_plain_run(plain, p);
    load_numeric_environment();
    // Buffering changes when bytes go out, never which bytes.
    for (FileType type : {FileType::disk, FileType::character}) {
        Faults other;
        other.output = type;
        const Outcome o = run_once(plan.bytes, plan.fill_limit, other);
        if (o.code != plain.code || o.out != plain.out || o.err != plain.err) fail("output type changes the run");
    }
    if (faults.failing_write == 0 && faults.failing_fill == 0) return 0;
    const Outcome faulted = run_once(plan.bytes, plan.fill_limit, faults);
    if (faulted.read_failed && faults.read_error == kErrorBrokenPipe) {
        // A broken pipe is the end of the input: the same as the input that
        // the fills before it delivered.
        const std::size_t per_fill = plan.fill_limit != 0 ? plan.fill_limit : 128;
        const std::size_t delivered = std::min(plan.bytes.size(), per_fill * static_cast<std::size_t>(faults.failing_fill - 1));
        const std::string cut = plan.bytes.substr(0, delivered);
        const std::optional<Parameters> pc = accepted_parameters(cut);
        if (pc && (pc->n > kTermBudget || tolerance_terms(pc->x, pc->e) > kTermBudget)) return 0;
        Faults writes_only = faults;
        writes_only.failing_fill = 0;
        const Outcome as_cut = run_once(cut, plan.fill_limit, writes_only);
        if (faulted.code != as_cut.code || faulted.out != as_cut.out || faulted.err != as_cut.err) {
            fail("a broken pipe differs from the end of the input");
        }
        return 0;
    }
    check_faulted_run(faulted, plain, faults);
    return 0;
}
