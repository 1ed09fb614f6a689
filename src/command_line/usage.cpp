/*
 * Holds the fixed texts printed for help and version. The version is a macro that has to be
 * defined when this is compiled, and compilation stops without it. The help text states options,
 * ranges and exit codes by hand, so a change to any of them in the parsing code must be made here
 * too.
 */
#include "command_line/usage.h"

#ifndef LNSERIES_VERSION
#error "LNSERIES_VERSION is the project's version"
#endif

namespace lnseries {

std::string usage_text()
{
    // Adjacent literals join into one string, so each line needs its own line end.
    return "Usage: lnseries [OPTION]... X N E\n"
           "  or:  lnseries\n"
           "Sum the Maclaurin series of ln(1+X) = X - X^2/2 + X^3/3 - ... in 80-bit\n"
           "extended arithmetic: ln(1+X), the first N terms (s1), the terms greater than\n"
           "E (s2) and on while they are greater than E/10 (s3), each with its term count\n"
           "and its deviation from ln(1+X). Without arguments, ask for X, N and E in\n"
           "Russian, as the program always has.\n"
           "\n"
           "  X  a number, -1 < X < 1, with a point, never a comma: 0.5, -.25, 1e-3\n"
           "  N  an integer, N > 0, decimal or hexadecimal ($A, x1F, 0x10)\n"
           "  E  a number, 0 < E < 1, written as X is\n"
           "\n"
           "  -f, --format=FORMAT  text (the report's four lines; the default), csv or json\n"
           "      --samples        with csv or json: the sums on the way (the page's plot)\n"
           "      --encoding=NAME  utf-8 (the default) or cp1251, the dialogue's\n"
           "      --crlf           end lines with CR LF, as the dialogue does\n"
           "  -h, --help           print this help and exit\n"
           "  -V, --version        print the version and exit\n"
           "\n"
           "An argument that starts with '-' and a digit or a point is a number;\n"
           "'--' ends the options.\n"
           "Exit status: 0 done; 1 the run failed (its output could not be written, or a\n"
           "term index would pass 2147483647); 2 a wrong command line.\n";
}

// The leading std::string is what makes + work on the literals; the macro must expand to text, as
// an integer would not compile here.
std::string version_text() { return std::string("lnseries ") + LNSERIES_VERSION + "\n"; }

} // namespace lnseries
