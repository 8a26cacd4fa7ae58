#pragma once

#include "image/dbtl/dimage_holder.h"

#include <string>

namespace tools {

// The picture a texture is made from: the image file at `path` (UTF-8) with
// its own alpha, or, when an alpha image "<stem>_a" with one of the
// extensions "dgi:png:jpg:jpeg:bmp" lies beside it, the colour of the one
// and the alpha of the other as the engine merges them. `translucent` tells
// whether the result has any pixel that is not opaque, or an alpha image.
// Failures are the engine's fatal errors (LExceptGame) or false with the
// reason in `error`.
bool LoadDgtPicture(const std::string& path, dbtl::DImageHolder& picture, bool& translucent, std::string& error);

} // namespace tools
