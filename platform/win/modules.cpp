/*
 * Resolves run-time library loads against a fixed built-in table. LoadLibraryExW matches a name to
 * a record, ignoring ASCII case, and hands back the record's address as the handle. GetProcAddress
 * then scans that record's entries by exact name. Each lookup passes through the optional hook set
 * by setModulePresence: it is asked once with a null entry for the library and once for each entry
 * point. GetModuleHandleW(nullptr) gives a separate record for the program itself, and handles
 * point at static records.
 */
#include "platform/win/modules.h"

#include "platform/d3d/entry.h"
#include "platform/input/dinput.h"

#include <cstring>
#include <iterator>
#include <string_view>

struct ModuleRecord {
    const char16_t* name;
    struct Entry {
        const char* name;
        FARPROC function;
    };
    const Entry* entries;
    size_t entryCount;
};

namespace {

const ModuleRecord::Entry d3d9Entries[] = {
    {"Direct3DCreate9", reinterpret_cast<FARPROC>(&Direct3DCreate9)},
};
const ModuleRecord::Entry dinput8Entries[] = {
    {"DirectInput8Create", reinterpret_cast<FARPROC>(&DirectInput8Create)},
};
const ModuleRecord libraries[] = {
    {u"d3d9.dll", d3d9Entries, std::size(d3d9Entries)},
    {u"dinput8.dll", dinput8Entries, std::size(dinput8Entries)},
};
// Has no entries, so GetProcAddress on the program's own handle always returns null.
const ModuleRecord program{u"", nullptr, 0};

win::ModulePresence presence = nullptr;

bool present(const char16_t* library, const char* entry)
{
    // With no hook installed, every library and entry point counts as present.
    return !presence || presence(library, entry);
}

char16_t foldAscii(char16_t c)
{
    // Only A to Z are folded; for example u"D3D9.DLL" matches u"d3d9.dll", but non-ASCII
    // characters must match exactly.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Library names compare without regard to ASCII case, as the platform's do.
bool sameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

} // namespace

HMODULE LoadLibraryExW(const char16_t* name, HANDLE, uint32_t)
{
    if (!name)
        return nullptr;
    // The first record whose name matches decides the result, so a known library that the hook
    // rejects gives null rather than continuing the search.
    for (const ModuleRecord& library : libraries) {
        if (sameName(name, library.name))
            return present(library.name, nullptr) ? &library : nullptr;
    }
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    for (size_t i = 0; i < module->entryCount; ++i) {
        const ModuleRecord::Entry& entry = module->entries[i];
        // Entry names compare case-sensitively, unlike library names.
        if (std::strcmp(entry.name, name) == 0)
            return present(module->name, entry.name) ? entry.function : nullptr;
    }
    return nullptr;
}

bool FreeLibrary(HMODULE module)
{
    // Handles point at static records, so nothing is freed; the result only tells whether the
    // handle was non-null.
    return module != nullptr;
}

HMODULE GetModuleHandleW(const char16_t* name)
{
    // A null name returns the program record without asking the hook; a named lookup goes through
    // LoadLibraryExW, so the hook applies to it.
    return name ? LoadLibraryExW(name, nullptr, 0) : &program;
}

namespace win {

void setModulePresence(ModulePresence hook)
{
    presence = hook;
}

} // namespace win
