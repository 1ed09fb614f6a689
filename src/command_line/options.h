// The options and operands of a command line, GNU style: long options with
// "=" or a separate value, short ones with the value attached or separate,
// options and operands in any order, "--" ending the options, and an
// argument that starts with "-" and then a digit or a point an operand.
#pragma once

#include <string>
#include <vector>

namespace lnseries {

enum class Format { text, csv, json };

struct Options {
    Format format = Format::text;
    bool samples = false;
    bool cp1251 = false; // else UTF-8
    bool crlf = false;   // else LF
    std::vector<std::string> operands;
};

enum class Request { run, help, version };

struct CommandLine {
    Request request = Request::run;
    Options options;
};

// Throws UsageError for an argument that is not ASCII, an unknown option, a
// malformed value or --samples without csv or json.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// True when the arguments ask for CR LF line ends, read without parsing them,
// for a message about a command line that could not be parsed.
bool asks_for_crlf(const std::vector<std::string>& arguments);

} // namespace lnseries
