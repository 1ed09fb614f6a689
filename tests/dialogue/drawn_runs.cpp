// What the page's picture gets from whole runs of the program, for the
// picture's geometry test (tests/web/picture_geometry_test.js): for each
// line "x N E" of standard input, one line of JSON on standard output,
//   {"run": {x, n, e, reducedE} or null, "samples": [{count, sum, deviation,
//    nextTerm, phase, settled}], "counts": [{sum, count}], "status": code}
// as the page's worker passes them on (the texts without their blanks).
#include "dialogue/drawing_system.h"
#include "dialogue/run.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using lnseries::test::DrawingSystem;
using lnseries::test::ProcessExit;

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string json(const DrawingSystem& sys, int status)
{
    std::ostringstream out;
    out << "{\"run\":";
    if (sys.runs.empty()) {
        out << "null";
    } else {
        const auto& r = sys.runs[0];
        out << "{\"x\":" << number(r[0]) << ",\"n\":" << number(r[1]) << ",\"e\":" << number(r[2])
            << ",\"reducedE\":" << number(r[3]) << "}";
    }
    out << ",\"samples\":[";
    const char* comma = "";
    for (const auto& s : sys.samples) {
        out << comma << "{\"count\":" << s.count << ",\"sum\":\"" << trimmed(s.sum) << "\",\"deviation\":\""
            << trimmed(s.deviation) << "\",\"nextTerm\":" << number(s.next_term) << ",\"phase\":" << s.phase
            << ",\"settled\":" << (s.settled ? "true" : "false") << "}";
        comma = ",";
    }
    out << "],\"counts\":[";
    comma = "";
    for (const auto& [sum, count] : sys.counts) {
        out << comma << "{\"sum\":" << sum << ",\"count\":" << count << "}";
        comma = ",";
    }
    out << "],\"status\":" << status << "}";
    return out.str();
}

} // namespace

int main()
{
    std::string x, n, e;
    while (std::cin >> x >> n >> e) {
        DrawingSystem sys;
        sys.input = x + "\n" + n + "\n" + e + "\n\n";
        int status = 0;
        try {
            lnseries::run(sys);
        } catch (const ProcessExit& exit) {
            status = exit.code;
        }
        std::cout << json(sys, status) << '\n';
    }
}
