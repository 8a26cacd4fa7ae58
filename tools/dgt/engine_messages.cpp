// dgt tool: keeping the engine's error reports instead of showing them, for the command to print the last.

#include "tools/dgt/engine_messages.h"

#include "base/lerr/lerr.h"
#include "base/text/convert.h"

namespace tools {

namespace {

std::string& lastReport()
{
    static std::string text;
    return text;
}

void keep(const char* text, const char*) { lastReport() = text; }

std::uint32_t savedMode = 0;

} // namespace

EngineMessages::EngineMessages()
{
    lastReport().clear();
    savedMode = lErrGetMode();
    lErrSetMode(L3D_ERRMODE_SHOW);
    lErrSetMessageBoxHook(&keep);
}

EngineMessages::~EngineMessages()
{
    lErrSetMessageBoxHook(nullptr);
    lErrSetMode(savedMode);
}

std::string EngineMessages::Last() const { return text::sjisToUtf8(lastReport()); }

} // namespace tools
