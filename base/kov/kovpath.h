#pragma once

#include "base/kov/kovresult.h"

#include <cstddef>
#include <string>
#include <string_view>

// Virtual paths: UTF-16 with '/' separators. A path that begins with two
// slashes names a root: "//<tmp>/" (the temporary directory), "//<localappdata>/"
// ($XDG_DATA_HOME, default ~/.local/share), "//<userappdata>/"
// ($XDG_CONFIG_HOME, default ~/.config), any other "//<token>/" the
// executable's directory; the application subdirectory, when set, follows a
// token root. "//name/..." without a token is "/name/..." on this system. A
// path that starts with one '/' is absolute; any other is relative to a base
// directory, by default the executable's directory.
//
// The functions below write into a buffer of n units (always terminated when
// n > 0; a null output only measures) and return the length the whole result
// needs, without the terminator.

// Resolves `path` against `base` (null: the executable's directory). Its
// leading "." and ".." segments consume base directories (never more than
// the base has); later segments are kept as they are. A relative base gives
// a relative result ("start/" and "main" give "start/main").
size_t kovPathResolve(const char16_t* base, char16_t* output, size_t n, const char16_t* path);
// Virtual path to an operating-system path; '\' becomes '/'.
size_t kovPathToOs(char16_t* output, size_t n, const char16_t* path);
size_t kovPathFromOs(char16_t* output, size_t n, const char16_t* osPath);
// dir + '/' (unless present) + name + '.' + ext (for a non-empty ext; a
// leading '.' of ext is not doubled). Either part may be null.
size_t kovPathMake(const char16_t* dir, size_t n, char16_t* output, const char16_t* name, const char16_t* ext);
// Up to and including the last '/' ("" without one), into 128 units.
inline constexpr size_t KOV_PATH_DIR_CAPACITY = 128;
size_t kovPathGetDir(const char16_t* source, char16_t* output);
// Replaces the file name's last extension (null or empty ext removes it).
size_t kovPathChangeExt(size_t n, char16_t* output, const char16_t* path, const char16_t* ext);

// Sets (with a trailing '/') or clears the application subdirectory.
void kovFileSetAppDir(const char16_t* dir);

// Creates every missing directory along a virtual path. 1 or KOV_E_NOT_WRITABLE.
KOVRA_RESULT kovDirCreate(const char16_t* path);

// Internal forms shared by the file layer.
std::u16string _kovPathResolve(const char16_t* base, const char16_t* path);
std::string _kovPathToOsUtf8(std::u16string_view path);
// The on-disk spelling of an operating-system path: exact when it exists,
// else each missing component matched without regard to letter case. With
// `leafMayBeMissing` a last component that matches nothing is kept as given.
// Empty when the path cannot be found.
std::string _kovPathFindOnDisk(const std::string& osPath, bool leafMayBeMissing);
// `dir` + '/' + `name` when that exists, else + the entry of `dir` that
// matches `name` without regard to letter case; empty when neither exists.
std::string _kovDiskChild(const std::string& dir, const std::string& name);
// The operating-system directory of a root token ("<tmp>" ...; any other
// token is the executable's directory) followed by the application
// subdirectory when one is set; no trailing '/'.
std::u16string _kovFolderOfRoot(std::u16string_view token);
