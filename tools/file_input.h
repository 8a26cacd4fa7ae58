#pragma once

#include <string>

namespace tools {

// Reads the whole of a regular file. False (with the reason in `error`) when
// the path is missing, names a directory or anything else that is not a
// regular file, or cannot be read to its end.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

} // namespace tools
