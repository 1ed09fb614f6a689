#include "command_line/command_line.h"

#include "command_line/concat.h"
#include "command_line/formats.h"
#include "command_line/operands.h"
#include "command_line/options.h"
#include "command_line/output_text.h"
#include "command_line/run_results.h"
#include "command_line/usage.h"
#include "command_line/usage_error.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/system.h"
#include "dialogue/result_report.h"
#include "extended/numeric_environment.h"
#include "extended/numeric_fault.h"
#include "series/series.h"

namespace lnseries {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// One write statement of standard output, followed by the check.
void emit(Console& console, const std::string& text)
{
    console.write(text);
    console.end_of_statement();
    io_check(console);
}

// The run's sums. The text format's lines are written as the sums are
// formed, as the report's are. `forming` is the number of the sum being
// formed, for a fault that ends the run.
class SumsRun {
public:
    SumsRun(Console& console, const OutputText& out, bool text) : console_(console), out_(out), text_(text) {}

    RunResults run(const Options& options, const Parameters& p, int& forming)
    {
        RunResults results{p, 0, {}, {}};
        results.s = reference_value(p.x);
        if (text_) emit(console_, out_(reference_line(results.s) + "\n"));
        SampleTable table(results.s, results.samples);
        SeriesSums sums(p.x, p.n, p.e, options.samples ? &table : nullptr);
        forming = 1;
        formed(results, 1, SumResult{sums.n_term_sum(), p.n});
        forming = 2;
        const ToleranceState s2 = sums.tolerance_sum();
        formed(results, 2, SumResult{s2.sum, s2.k - 1});
        forming = 3;
        const ToleranceState s3 = sums.continued_sum();
        formed(results, 3, SumResult{s3.sum, s3.k - 1});
        return results;
    }

private:
    void formed(RunResults& results, int number, const SumResult& sum)
    {
        results.sums[number - 1] = sum;
        if (text_) emit(console_, out_(sum_line(number, results.s, sum.value, sum.count) + "\n"));
    }

    Console& console_;
    const OutputText& out_;
    bool text_;
};

std::string formatted(const Options& options, const RunResults& results)
{
    switch (options.format) {
    case Format::text: return "";
    case Format::csv: return options.samples ? csv_samples(results) : csv_sums(results);
    case Format::json: return json_document(results, options.samples);
    }
    return "";
}

[[noreturn]] void end_with_message(System& system, const OutputText& out, const std::string& message, int code)
{
    const std::string text = out(message);
    system.write(system.std_handle(StdStream::error), text.data(), text.size());
    end_process(system, code);
}

// A standard output that cannot be written fails the run.
[[noreturn]] void end_with_output_failure(System& system, const OutputText& out, const Failure& failure)
{
    end_with_message(system, out, "lnseries: standard output: " + failure.message + "\n", kExitFailure);
}

// What a fault of the sums says: which sum would pass the last term index.
std::string failure_message(const NumericFault& fault, int sum_forming)
{
    if (fault.fault == Fault::integer_overflow) {
        return concat("s", std::to_string(sum_forming), ": the term index would pass 2147483647");
    }
    return fault_failure(fault).message;
}

// Writes out what is left; the run has failed when that cannot be written.
[[noreturn]] void finish(Console& console, const OutputText& out, const std::string& text)
{
    try {
        if (!text.empty()) emit(console, text);
        console.write_out();
        io_check(console);
    } catch (const Failure& failure) {
        end_with_output_failure(console.system(), out, failure);
    }
    end_process(console.system(), 0);
}

[[noreturn]] void run_sums(System& system, const OutputText& out, const Options& options, const Parameters& p)
{
    Console console(system);
    system.set_console_output_cp(out.code_page());
    int sum_forming = 0;
    try {
        SumsRun run(console, out, options.format == Format::text);
        const RunResults results = run.run(options, p, sum_forming);
        finish(console, out, out(formatted(options, results)));
    } catch (const Failure& failure) {
        end_with_output_failure(system, out, failure);
    } catch (const NumericFault& fault) {
        // What the text format has written of its lines goes out first.
        console.write_out();
        end_with_message(system, out, concat("lnseries: ", failure_message(fault, sum_forming), "\n"), kExitFailure);
    }
}

} // namespace

void run_command_line(System& system, const std::vector<std::string>& arguments)
{
    load_numeric_environment();
    OutputText out(false, asks_for_crlf(arguments));
    try {
        const CommandLine line = parse_command_line(arguments);
        out = OutputText(line.options.cp1251, line.options.crlf);
        if (line.request != Request::run) {
            Console console(system);
            finish(console, out, out(line.request == Request::help ? usage_text() : version_text()));
        }
        run_sums(system, out, line.options, read_operands(line.options.operands));
    } catch (const UsageError& error) {
        end_with_message(system, out, "lnseries: " + error.message + "\nTry 'lnseries --help'.\n", kExitUsage);
    }
}

} // namespace lnseries
