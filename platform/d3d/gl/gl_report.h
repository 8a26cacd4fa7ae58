#pragma once

#include <string>

namespace d3d9 {

// Notes in the log, at the message level, a shader or program that the
// driver would not build, with the driver's log of why. The run goes on (the
// create fails or the draw is left out), so the note opens no box; a draw
// that fails again notes it again.
void reportGlBuildFailure(const char* where, const std::string& what, const std::string& driverLog);

}  // namespace d3d9
