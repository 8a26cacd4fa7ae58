#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `l3do` command line:
//   l3do build DESC.json -o OUT.dgo [--version N] [--compile]
//       writes the model the JSON describes as an "L3DO" file of version N
//       (13 when not given); --compile first fills every part's runtime
//       groups with the engine's own compilation (versions 2 and later)
//   l3do info FILE
//       loads a model file through the engine's reader and prints how many
//       records of each kind it holds, or the reader's fatal message
//   l3do pose FILE ANIM FRAMES
//       plays animation ANIM of the model on a renderer without a display
//       and prints every part's and bone's world matrix after each frame
// Returns the exit code: 0 done, 1 failed, 2 bad usage.
int RunL3doCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
