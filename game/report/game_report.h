#pragma once

#include "base/kov/kovreport.h"
#include "base/lerr/lexcept_game.h"

// A fatal error of the game layer: a level-0 report whose text begins
// "Error: [%s] " with the tag naming the class and method. The game's report
// hook throws LExceptGame at level 0, which ends the run in order; the throw
// below only states that the report does not come back.
template <typename... Args>
[[noreturn]] void gameFatal(const char16_t* format, const char* tag, const Args&... args)
{
    kovReport(KOV_REPORT_ERROR, format, tag, args...);
    throw LExceptGame{};
}
