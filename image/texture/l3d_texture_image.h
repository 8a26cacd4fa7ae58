#pragma once

#include "image/dbtl/dimage.h"

// Builds the 32-bit picture of a texture from the pack's colour picture `name`
// and, when the pack holds one, its alpha picture "<name>_a" (each found as the
// bare name or with the extensions "dgi:png:jpg:jpeg:bmp" in that order). The
// destination becomes DIMG_BGRA8888 with the colour picture's size: colour
// from the colour picture, alpha from the alpha picture's green, or 255 when
// there is none; `hasAlpha` tells which. A picture that does not decode, or an
// alpha picture of another size, is a fatal engine error. A decode that the
// run's end stops is no error: it leaves by LExceptGame with nothing reported
// (DimgLoadUnlessStopped).
void l3dLoadTextureImage(int pack, dbtl::DImage& destination, bool& hasAlpha, const char* name);
