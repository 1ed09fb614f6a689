#include "command_line/command_line.h"
#include "console/system.h"
#include "dialogue/run.h"

#include <string>
#include <vector>

// Without arguments the program is the dialogue, as it always was; with
// them, the command line.
int main(int argc, char** argv)
{
    lnseries::prepare_process();
    if (argc <= 1) lnseries::run(lnseries::host_system());
    lnseries::run_command_line(lnseries::host_system(), std::vector<std::string>(argv + 1, argv + argc));
}
