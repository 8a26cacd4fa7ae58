#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `effect` command line:
//   effect def DESC.json -o OUT      writes the effect definition file
//   effect data DESC.json -o OUT     writes the effect file
//   effect info --def DEF FILE       reads both through the engine's effect
//       manager on a headless renderer and prints the tables' sizes and
//       every root, part and event, or the reader's fatal message
// Returns the exit code: 0 done, 1 failed, 2 bad usage.
int RunEffectCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
