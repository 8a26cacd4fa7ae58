#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `csa` command line:
//   csa OUTPUT SOURCE_DIRECTORY
// builds the renderer's shader container from "common.glsl" and one
// "<type>.glsl" per shader type of the directory. Returns the exit code:
// 0 done, 1 failed, 2 bad usage.
int RunCsaCommand(const std::vector<std::string>& arguments, std::ostream& err);

} // namespace tools
