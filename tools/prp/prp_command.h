#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `prp` command line:
//   prp write OUTPUT [SETTING...] [--se NUMBER NAME [SETTING...]]...
//       SETTING: --count N, --flags "WORD...", --priority N; those before
//       the first --se are the "@prop" defaults
//   prp list FILE
//       the group as the sound-effect manager reads it: "effects<TAB>N",
//       then per effect "NUMBER<TAB>NAME<TAB>COUNT<TAB>FLAGS<TAB>PRIORITY"
//       (flags and priority in hexadecimal)
// Text on the command line and in the output is UTF-8; in the file it is
// Shift-JIS. Returns the exit code: 0 done, 1 failed, 2 bad usage.
int RunPrpCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
