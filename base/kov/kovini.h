#pragma once

#include "base/kov/kovresult.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Settings files in the ini layout ("[section]" lines, "key=value" lines,
// ';' comments), read and written with profile-string semantics: section
// and key names match without regard to case, the first match wins, values
// are trimmed and lose one pair of surrounding quotes, a missing key gives
// the default. Paths are operating-system paths (kovPathToOs). Files are
// UTF-8 and are replaced whole, keeping their permissions (written under a
// temporary name of their own, then renamed: kovtempfile.h).
// A path that names something other than a regular file (a folder, a pipe,
// a device, a socket) is an error report naming it, never waited on; so is
// a file larger than KOV_INI_MAX_BYTES, which is not read. Reads then give
// the default and writes fail, leaving the file as it is. What is written
// reads again: a write whose file would be larger than KOV_INI_MAX_BYTES
// (line ends written as CRLF, keys added) fails with a warning naming the
// file, which stays as it was.

inline constexpr uint64_t KOV_INI_MAX_BYTES = 1024 * 1024;

// Whether the file at `path` can be read as settings: there is none, or it
// is a regular file within the size cap. Reports nothing, so that a reader
// with a fallback of its own can look first.
bool kovIniReadable(const char16_t* path);

// Copies the value (or the default, null meaning "") into out, cut to
// capacity - 1 units; returns the units copied.
size_t kovIniGetString(const char16_t* section, const char16_t* key, const char16_t* defaultValue, char16_t* out,
    size_t capacity, const char16_t* path);

// The value's leading decimal digits (after blanks and an optional sign;
// none gives 0); the default when the key is missing or empty.
int32_t kovIniGetInt(const char16_t* section, const char16_t* key, int32_t defaultValue, const char16_t* path);

// How a write of a settings file went: saved; refused, with a report
// naming the file and why (it is not a regular file, it or the new text
// is too large, or every temporary name beside it or its ".bak" is taken),
// so the caller need not report it again; or failed without a report (the
// disk would not take it; where it tells why, the result says it:
// KOV_E_DISK_FULL, KOV_E_FILE_TOO_LARGE).
enum class KovIniSave { Saved, Refused, Failed };

// Sets a key (adding the section and key when missing). A null value
// removes the key, a null key removes the whole section.
KovIniSave kovIniSetString(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* path);

// One key and its value for kovIniSetStrings.
struct KOVRA_INI_ENTRY {
    std::u16string key;
    std::u16string value;
};

// Sets every key of one section, in order (a later entry of the same key
// wins), with a single replacement of the file: a crash leaves either the
// old file or the new one, never a part of the keys. Other sections and keys
// are kept. When it Failed, `failure` (when given) gets why: the result of
// the write the disk refused, or KOV_E_NOT_WRITABLE.
KovIniSave kovIniSetStrings(const char16_t* section, std::span<const KOVRA_INI_ENTRY> entries, const char16_t* path,
    KOVRA_RESULT* failure = nullptr);
