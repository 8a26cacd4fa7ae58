#pragma once

#include "platform/win/wintypes.h"

#include <cstdint>

// Libraries loaded at run time. The system libraries the program would load
// this way (the graphics and the input layers) are built in: loading one
// gives its handle and its entry points by name. Whether a library and each
// of its entry points is present can be decided by a test, so that the
// callers' "library missing" paths run.

struct ModuleRecord;
using HMODULE = const ModuleRecord*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

// Null when the library is unknown or missing. `file` and `flags` are
// accepted as the original platform takes them and have no meaning here.
HMODULE LoadLibraryExW(const char16_t* name, HANDLE file, uint32_t flags);
// The entry point, or null when the library has none of that name.
FARPROC GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);
// The program's own module for a null name; otherwise a present library.
HMODULE GetModuleHandleW(const char16_t* name);

namespace win {

// Asked for a library (entry null) and for each entry point looked up; false
// makes it missing. Null restores the default: all present.
using ModulePresence = bool (*)(const char16_t* library, const char* entry);
void setModulePresence(ModulePresence presence);

} // namespace win
