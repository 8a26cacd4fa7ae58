#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `imageinfo` command line:
//   imageinfo IMAGE
//       what the framework's image module reads of a PNG and its side file
//       (the same path with the extension "ait"): one "NAME<TAB>VALUE" line
//       each for width, height, flags (hexadecimal), cellWidth, cellHeight,
//       cellCountX, cellCountY and blend; the side file's warnings go to the
//       error stream, one a line.
// Text is UTF-8. Returns the exit code: 0 done (also with warnings), 1 no
// such file or not a PNG, 2 bad usage.
int RunImageinfoCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
