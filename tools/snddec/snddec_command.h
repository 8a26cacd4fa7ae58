#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// The `snddec` command line:
//   snddec INPUT OUTPUT.wav
// decodes any sound file DWave reads, prints its kind, format and PCM length,
// and writes the PCM it gives as a WAVE file. Paths are UTF-8. Returns the
// exit code: 0 done, 1 failed, 2 bad usage.
int RunSnddecCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
