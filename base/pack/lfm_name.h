#pragma once

#include <string>

// Where a file of a pack names another file of the same pack (a sound
// effect's group naming its WAVE file). The name is taken relative to the
// directory of `fromFile`, or to the pack's root when it starts with a
// separator, and resolved segment by segment: "." segments go, ".." steps up
// one directory. The ".." segments at the name's start stop at the pack's
// root; a ".." after a named segment that would step above the root refuses
// the whole name (false), since the file it names lies outside the pack.
// `resolved` starts with '/' when the name or `fromFile` does, separates
// with '/' and is cut at 263 chars. Double-byte Shift-JIS characters stay
// whole: a trail byte is never taken for a separator.
bool lfmResolvePackName(const char* fromFile, const char* name, std::string& resolved);
