// Which form of the loops the series evaluation runs: the first of this
// build's table (loop_forms()) that the processor runs, or the one that the
// setting LNSERIES_FORCE_LOOPS names, from the environment or, without it,
// from the build (CMake's LNSERIES_FORCE_LOOPS). Chosen once, at the first
// sum; the program refuses a setting it cannot follow before it starts
// (series.h: choose_loops_at_start).
// In context: doc/fast-loops.md, "The table of forms".
#pragma once

#include "series/loop_form.h"

#include <span>
#include <string>
#include <string_view>

namespace lnseries {

// The forms this build has, in the order the dispatch prefers them, the
// reference loops last (they run anywhere). Defined by loop_forms.cpp, and
// in WebAssembly by each of the page's modules, which link different forms.
std::span<const LoopForm* const> loop_forms();

// The form of loop_forms() named `name`, or nullptr.
const LoopForm* find_loop_form(std::string_view name);

// A choice of form: the form, or why the forced one cannot run (form null).
struct LoopChoice {
    const LoopForm* form;
    std::string refusal;
};

// From forms: the one named `forced`, if it runs here; with nothing forced
// (null or empty), the first that runs here and is no test form.
LoopChoice choose_loop_form(std::span<const LoopForm* const> forms, const char* forced);

// The setting's value: the environment's LNSERIES_FORCE_LOOPS, else the
// build's; nullptr when neither names a form.
const char* forced_loop_form();

// The form the sums run. A setting that cannot be followed ends the process
// here, its reason on the standard error (the program refuses it before it
// starts: tests and benchmarks get here first).
const LoopForm& dispatched_form();

} // namespace lnseries
