#pragma once

#include "tools/demoimage/demo_pictures.h"

#include <ostream>
#include <string>
#include <vector>

namespace demoimage {

// The picture as a 24-bit BMP file, written by the image library's BMP
// writer; empty when that fails.
std::string encodeBitmap(const Picture& picture);

// The `demoimage` command line:
//   demoimage DIRECTORY
//       writes every picture of the demo as DIRECTORY/<name>.bmp, making the
//       directories its names need; each file is replaced whole or not at
//       all.
// Returns the exit code: 0 done, 1 a picture could not be written, 2 bad
// usage.
int runCommand(const std::vector<std::string>& arguments, std::ostream& err);

} // namespace demoimage
