#include "command_line/command_line.h"
#include "console/system.h"
#include "dialogue/run.h"
#include "series/series.h"

// Without arguments the program is the dialogue, as it always was; with
// them, the command line.
int main(int argc, char** argv)
{
    lnseries::prepare_process();
    lnseries::choose_loops_at_start();
    if (argc <= 1) lnseries::run(lnseries::host_system());
    lnseries::run_command_line(lnseries::host_system(), lnseries::program_arguments(argc, argv));
}
