// Tools: keeping the engine's fatal errors instead of showing them, for a command to print the last.

#include "tools/fatal_capture.h"

#include "base/lerr/lerr.h"
#include "base/text/convert.h"

namespace tools {

namespace {

std::string& LastFatal()
{
    static std::string text;
    return text;
}

void KeepFatal(const char* text, const char*)
{
    LastFatal() = text;
}

} // namespace

FatalCapture::FatalCapture() : mode_(lErrGetMode())
{
    LastFatal().clear();
    lErrSetMessageBoxHook(&KeepFatal);
    lErrSetMode(L3D_ERRMODE_SHOW);
}

FatalCapture::~FatalCapture()
{
    lErrSetMessageBoxHook(nullptr);
    lErrSetMode(mode_);
}

std::string FatalCapture::Message() const
{
    return text::sjisToUtf8(LastFatal());
}

} // namespace tools
