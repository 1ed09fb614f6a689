// What a tolerance loop gave, its state or the fault it raised, compared bit
// for bit: the differential tests' and the fuzz targets' form of an outcome.
#pragma once

#include "extended/numeric_fault.h"
#include "series/sum_state.h"

#include <functional>
#include <string>

namespace lnseries::test {

struct Outcome {
    bool faulted = false;
    Fault fault = Fault::overflow;
    ToleranceState state{};

    bool operator==(const Outcome& o) const;
};

std::string describe(const Outcome& o);

// The loop's outcome, its fault caught.
Outcome outcome(const std::function<ToleranceState()>& loop);

} // namespace lnseries::test
