// The results as CSV and as JSON, ASCII text with LF line ends. The shapes
// are those the manual page gives; tests/command_line pins them.
#pragma once

#include "command_line/run_results.h"

#include <string>

namespace lnseries {

// The header "name,text,count,deviation,hex,decimal", then s (count and
// deviation empty), s1, s2 and s3.
std::string csv_sums(const RunResults& results);

// The header "count,sum,deviation,next_term,phase,settled,ends", then a row
// a sample.
std::string csv_samples(const RunResults& results);

// {"x": ..., "n": ..., "e": ..., "sums": [...]}, with "samples": [...] after
// the sums when `with_samples`.
std::string json_document(const RunResults& results, bool with_samples);

} // namespace lnseries
