#pragma once

#include <string>
#include <string_view>

namespace tools {

// Writes the bytes to a temporary file beside `path` and renames it over
// `path`, so that a failure never leaves a half-written file. False (with
// the reason in `error`) when any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

} // namespace tools
