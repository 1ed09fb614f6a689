// What a target's file of loops includes before the code it builds for the
// target's instructions: the standard headers and the program's own
// declarations that the kernel uses, built as in every other file (see
// LNSERIES_BEGIN_AVX2_FMA), and the entries' declarations.
// In context: doc/fast-loops.md, "Adding a target".
#pragma once

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "extended/numeric_fault.h"
#include "extended/processor.h"
#include "series/fast/fast_loops.h"
#include "series/term_index.h"
