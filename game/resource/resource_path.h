#pragma once

#include <string>

// The path buffers of the resource glue: 128 UTF-16 units for a resolved
// name, 128 bytes for its code page 932 form. A path that does not fit is a
// level-0 report naming the caller, not a shortened name that could find
// another file.
inline constexpr size_t RESOURCE_PATH_CAPACITY = 128;

// `name` resolved against `directory`.
std::u16string resourceResolve(const char16_t* directory, const char16_t* name, const char* tag);
// The path with its last extension replaced by `extension`.
std::u16string resourceChangeExt(const std::u16string& path, const char16_t* extension, const char* tag);
// The path in code page 932.
std::string resourceNarrow(const std::u16string& path, const char* tag);
