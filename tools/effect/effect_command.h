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
//   effect run --def DEF FILE --root N --frames F [--seed S] [--bmp OUT]
//       plays root N from the origin on a headless renderer (the effects'
//       generator seeded with S, 1 by default) and prints per frame, after
//       the step, the live parts and the elements and vertices drawn; with
//       OUT it draws through OpenGL (EGL surfaceless), camera ten units back
//       along -z, and writes the last frame, 256 by 256, as a BMP file
// Returns the exit code: 0 done, 1 failed, 2 bad usage.
int RunEffectCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tools
