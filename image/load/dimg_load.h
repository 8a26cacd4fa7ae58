#pragma once

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_reader_support.h"

// Fills an empty image from the stream with the first reader that takes it:
// BMP, PNG (and the "DCI" variants), JPEG, then the plug-ins. When none does,
// logs "[DimgLoad] \"<name>\": Load Error" and gives Refused. A reader that
// the run's end stops gives Stopped at once, with nothing logged: that is
// no fault of the file. No reader takes a picture of more than
// kDimgMaxPixels pixels (dimg_reader_support.h): it logs the size it
// refused and decodes nothing.
DimgRead DimgLoad(dbtl::DData& stream, dbtl::DImage& image);

// DimgLoad for a load of the game's, which the run's end may cut short: true
// for a picture, false (the line logged) for a file no reader takes. A stop
// leaves by LExceptGame with nothing reported or logged, as the run's end
// leaves a frame; the main routine then ends the run as the stop it is.
bool DimgLoadUnlessStopped(dbtl::DData& stream, dbtl::DImage& image);
