#pragma once

#include <string>

// The running executable, from /proc/self/exe: its full path, its directory
// (with a trailing '/') and its file name, in UTF-8. Empty when the link
// cannot be read.
const std::string& kovModulePath();
std::string kovModuleDirectory();
std::string kovModuleFileName();
