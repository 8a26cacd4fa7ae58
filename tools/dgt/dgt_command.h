#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `dgt` command line:
//   dgt make IMAGE OUT [--alpha|--no-alpha] [--size N]
//       a texture data file of IMAGE (and its "_a" alpha image) as a square
//       of N (a multiple of 4; by default the larger side, rounded up to
//       one); with alpha ("DTCA") by default when the picture has any
//   dgt info FILE
//       the tag, the size and the members' sizes, read as the engine reads
//       them; a file the engine would refuse gives the engine's message
// Paths are UTF-8. Returns the exit code: 0 done, 1 failed, 2 bad usage.
int RunDgtCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
