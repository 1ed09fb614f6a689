// The fixture of the tests whose results depend on the numeric environment:
// it is loaded before each test, as the program loads it at start-up.
#pragma once

#include "extended/numeric_environment.h"

#include <gtest/gtest.h>

namespace lnseries::test {

class WithNumericEnvironment : public ::testing::Test {
protected:
    void SetUp() override { load_numeric_environment(); }
};

} // namespace lnseries::test
