#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `oggwrite` command line:
//   oggwrite [-q QUALITY] [-c NAME=VALUE]... OUTPUT INPUT...
// encodes each input sound (any file DWave decodes to 16-bit PCM) as one
// link of an Ogg Vorbis file; more than one input makes a chained file.
// Quality (-0.1 to 1.0, default 0.4) and comments apply to every link.
// Paths are UTF-8. Returns the exit code: 0 done, 1 failed, 2 bad usage.
int RunOggwriteCommand(const std::vector<std::string>& arguments, std::ostream& err);

} // namespace tools
