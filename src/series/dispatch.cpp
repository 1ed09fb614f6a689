/*
 * Settles once per process which loops run. The environment, or failing that a build setting, may
 * force a form by name; otherwise the first form in table order that the dispatch may pick and
 * that runs here is taken. A choice without a form carries the reason, which ends the process.
 */
#include "series/dispatch.h"

#include <cstdio>
#include <cstdlib>

namespace lnseries {
namespace {

// Where the process ends on a setting it cannot follow: an exit status of
// its own, after the reason.
constexpr int kRefusedSettingStatus = 2;

std::string names_of(std::span<const LoopForm* const> forms)
{
    std::string names;
    for (const LoopForm* form : forms) names += (names.empty() ? "" : ", ") + std::string(form->name);
    return names;
}

} // namespace

const LoopForm* find_loop_form(std::string_view name)
{
    for (const LoopForm* form : loop_forms())
        if (name == form->name) return form;
    return nullptr;
}

LoopChoice choose_loop_form(std::span<const LoopForm* const> forms, const char* forced)
{
    const bool any = forced == nullptr || *forced == '\0';
    for (const LoopForm* form : forms) {
        // A forced name skips dispatch_may_pick, so it can reach forms the dispatch passes over,
        // but why_not_here below still applies to it.
        if (any ? !form->dispatch_may_pick() : std::string_view(forced) != form->name) continue;
        const char* why = form->why_not_here();
        if (why == nullptr) return {form, ""};
        // A forced form that cannot run is refused, never replaced by another.
        if (!any) return {nullptr, "LNSERIES_FORCE_LOOPS=" + std::string(forced) + ": " + why};
    }
    if (!any)
        return {nullptr, "LNSERIES_FORCE_LOOPS=" + std::string(forced) + ": no such form in this build (" +
                             names_of(forms) + ")"};
    return {nullptr, "no form of the loops runs here"};
}

const char* forced_loop_form()
{
    // An empty variable counts as unset and leaves the build's setting in force.
    if (const char* set = std::getenv("LNSERIES_FORCE_LOOPS"); set != nullptr && *set != '\0') return set;
#if defined(LNSERIES_FORCE_LOOPS)
    return LNSERIES_FORCE_LOOPS;
#else
    return nullptr;
#endif
}

const LoopForm& dispatched_form()
{
    // Initialized on the first call only, so later changes of the environment have no effect.
    static const LoopChoice choice = choose_loop_form(loop_forms(), forced_loop_form());
    if (choice.form == nullptr) [[unlikely]] {
        std::fprintf(stderr, "lnseries: %s\n", choice.refusal.c_str());
        std::exit(kRefusedSettingStatus);
    }
    return *choice.form;
}

} // namespace lnseries
