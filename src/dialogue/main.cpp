#include "console/system.h"
#include "dialogue/run.h"

int main()
{
    lnseries::prepare_process();
    lnseries::run(lnseries::host_system());
}
