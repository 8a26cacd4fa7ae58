#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `dmf` command line:
//   dmf pack OUTPUT [NAME=]FILE...      build a container (member name: NAME,
//                                       else the file's name)
//   dmf list CONTAINER                  one "name<TAB>size" line per member
//   dmf extract CONTAINER DIRECTORY [NAME...]
//                                       write members (all when none named)
// Names on the command line and on disk are UTF-8; inside the container they
// are Shift-JIS. Returns the exit code: 0 done, 1 failed, 2 bad usage.
int RunDmfCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
