// Image module: its start-up and shut-down, and the PNG decoder it hands out while started.

#include "platform/kovimage/kovimage.h"

#include "base/kov/kovreport.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> initialised{false};
bool termRegistered = false;

const KOVRA_IMAGE_DECODER pngDecoder{1, kovImagePngGetInfo, kovImagePngLoad};

} // namespace

void kovImageInit()
{
    if (initialised.exchange(true))
        return;
    if (termRegistered)
        return;
    termRegistered = true;
    if (std::atexit(_kovImageTerm) != 0)
        kovReportText(KOV_REPORT_ERROR, u"Error: Can't initialized.");
}

void _kovImageTerm()
{
    initialised = false;
}

const KOVRA_IMAGE_DECODER* kovImageGetDecoder()
{
    return initialised ? &pngDecoder : nullptr;
}
