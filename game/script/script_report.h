#pragma once

#include "base/kov/kovreport.h"

#include "squirrel/squirrel.h"

// Reports of the script runtime. Every text starts with the name of the
// script machine in brackets; machines are not named in this game, so the
// brackets stay empty.
inline constexpr const char16_t* SCRIPT_VM_NAME = u"";

// Level 0: the report hook ends the run (the game's hook throws LExceptGame),
// so the caller's code after it only gives the compiler a value to return.
template <typename... Args>
void scriptReportError(const char16_t* format, const Args&... args)
{
    kovReport(KOV_REPORT_ERROR, format, SCRIPT_VM_NAME, args...);
}

// Level 4: reaches the debug log only.
template <typename... Args>
void scriptReportDebug(const char16_t* format, const Args&... args)
{
    kovReport(KOV_REPORT_DEBUG, format, SCRIPT_VM_NAME, args...);
}

// A native given an index outside its table (a device, a player, an input, a
// slot): level 0, with the index as the script passed it. Counts and totals
// that are wider than a script's integer are printed whole.
inline void scriptReportIndexOutOfRange(int64_t index)
{
    scriptReportError(u"[%ls] Script Error: index out of range(%lld)", index);
}

// An argument that is not a user pointer, or whose handle names nothing the
// native can use: level 0, with the argument's stack index.
inline void scriptReportUserPointerError(SQInteger index)
{
    scriptReportError(u"[%ls] Script Error: get user pointer from stack(%d)", static_cast<int32_t>(index));
}
