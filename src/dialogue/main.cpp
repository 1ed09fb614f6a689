/*
 * Prepares the process and chooses the loops before run(), which never returns.
 */
#include "console/system.h"
#include "dialogue/run.h"
#include "series/series.h"

int main()
{
    lnseries::prepare_process();
    lnseries::choose_loops_at_start();
    lnseries::run(lnseries::host_system());
}
