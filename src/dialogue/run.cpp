#include "dialogue/run.h"

#include "console/console.h"
#include "console/failure.h"
#include "console/number_reading.h"
#include "dialogue/drawn_run.h"
#include "dialogue/parameter_entry.h"
#include "dialogue/result_report.h"
#include "extended/numeric_environment.h"
#include "extended/numeric_fault.h"
#include "series/series.h"

namespace lnseries {
namespace {

constexpr unsigned kCyrillicCodePage = 1251;

void dialogue(Console& console, System& system)
{
    const double x = enter_x(console);
    const std::int32_t n = enter_n(console);
    const double e = enter_e(console);
    write_header(console);

    const double s = reference_value(x);
    write_reference_line(console, s);

    // One walk of the series gives s1, s2 and s3, each as soon as it has got
    // to it; where the platform draws the sums, it stops on its way.
    DrawnRun drawn(system, x, n, e, s);
    SeriesSums sums(x, n, e, drawn.samples());
    const double s1 = sums.n_term_sum();
    write_sum_line(console, 1, s, s1, n);
    drawn.sum_written(1, n);

    const ToleranceState s2 = sums.tolerance_sum();
    write_sum_line(console, 2, s, s2.sum, s2.k - 1);
    drawn.sum_written(2, s2.k - 1);

    // E / 10, and s3 on from where s2 ended.
    const ToleranceState s3 = sums.continued_sum();
    write_sum_line(console, 3, s, s3.sum, s3.k - 1);
    drawn.sum_written(3, s3.k - 1);

    read_line(console);
    io_check(console);
    // Text the last write-out loses is a failure of the run, not a success.
    console.write_out();
    io_check(console);
}

} // namespace

void run(System& system)
{
    load_numeric_environment();
    Console console(system);
    system.set_console_input_cp(kCyrillicCodePage);
    system.set_console_output_cp(kCyrillicCodePage);
    try {
        dialogue(console, system);
    } catch (const NumericFault& fault) {
        report_failure(console, fault_failure(fault));
    } catch (const Failure& failure) {
        report_failure(console, failure);
    }
    end_process(system, 0);
}

} // namespace lnseries
