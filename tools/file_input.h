#pragma once

#include <string>

namespace tools {

// The whole of a regular file. False (with the reason in `error`) for a
// missing file, a directory or a failed read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

} // namespace tools
