#pragma once

#include "tools/l3do/l3do_description.h"

namespace tools::l3do {

// Replaces the runtime groups of every part that has material groups by what
// the engine's compilation makes of it. The model goes through the engine's
// reader as a stream called `name`, so a description the reader refuses ends
// in its fatal error (LExceptGame).
void CompileRuntimeGroups(Model& model, const char* name = "l3do");

} // namespace tools::l3do
