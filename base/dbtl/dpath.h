#pragma once

#include "base/dbtl/dstring.h"

#include <cstddef>

namespace dbtl {

// Path buffers hold at most 263 chars and a terminator. Every function steps
// whole Shift-JIS characters: a trail byte is never taken for a separator or a
// dot, and a result is never cut inside a double-byte character. Null
// outputs are skipped. Separators come out as '/'.
constexpr std::size_t kPathSize = 264;

// Directory (through its last separator), name and extension (after the
// name's last '.', without it).
void DPathSplit(const char* path, char* directory, char* name, char* extension);
// As DPathSplit without the extension; a leading "X:" moves to the drive.
void DPathSplitDrive(const char* path, char* directory, char* name, char* drive);
// directory + '/' + name + '.' + extension, leaving out an empty directory or
// extension with its separator. The output may be one of the inputs.
void DPathMake(const char* directory, const char* name, const char* extension, char* output);
// buffer := prefix + buffer.
void DPathPrepend(const char* prefix, char* buffer);
// Resolves a path against a base directory: leading "." segments are dropped
// and each leading ".." removes the base's last directory.
void DPathCombine(const char* path, DString& result, const char* base);
void DPathToSlash(char* text);
// True when the path names a regular file (the path is handed to the
// operating system as UTF-8).
bool DPathIsFile(const char* path);

} // namespace dbtl
