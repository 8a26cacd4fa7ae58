#pragma once

#include <string>

#include "platform/d3d/gl/gl_pixel_stage.h"

namespace d3d9 {

// The fragment shader of the fixed-function pixel stage for one key: the
// operations, arguments, alpha test and fog of the key written out, so that
// no pixel chooses among them at run time (a software rasteriser would run
// every choice). The texture factor, fog colour and alpha reference come
// from the PixelStage block.
std::string pixelStageSource(const PixelStageKey& key);

}  // namespace d3d9
