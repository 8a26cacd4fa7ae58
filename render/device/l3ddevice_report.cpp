// The log lines that describe the device just made.
#include "render/device/l3ddevice.h"

#include "base/lerr/lerr.h"
#include "render/device/l3dformat.h"

#include <cstdio>
#include <string>

namespace {

// The vertex shader matrices the report names.
constexpr int kVertexShaderMatrices = 256;

// Returns the word the report prints for one capability bit.
const char* enabled(std::uint32_t capabilities, std::uint32_t bit)
{
    return (capabilities & bit) ? "enable" : "disable";
}

// Each call is formatted into a 1400-byte buffer; `snprintf` cuts anything longer. The callers
// bound each adapter text to 511 characters, so two such texts still fit.
void append(std::string& text, const char* format, auto... arguments)
{
    char line[1400];
    std::snprintf(line, sizeof line, format, arguments...);
    text += line;
}

void appendMode(std::string& text, const char* title, const D3DPRESENT_PARAMETERS& mode, std::uint32_t bits)
{
    // The depth is passed in because the parameters hold only the format, not a bit count.
    append(text, "\t%s:\r\n\t\tBackbuffer: %dx%dx%d(%s)\r\n\t\tDepth: %s\r\n", title,
           static_cast<int>(mode.BackBufferWidth), static_cast<int>(mode.BackBufferHeight), static_cast<int>(bits),
           l3dGetFormatName(mode.BackBufferFormat), l3dGetFormatName(mode.AutoDepthStencilFormat));
}

} // namespace

// Builds the whole report first and logs it once, so its lines stay together in the log.
void L3DDevice::_LogCreation(const D3DADAPTER_IDENTIFIER9& identity, std::uint32_t chosenBits,
                             std::uint32_t displayBits) const
{
    // Each 32-bit half holds two 16-bit version parts, e.g. a high part of 0x00060014 prints as
    // 6.20.
    const auto high = static_cast<std::uint32_t>(identity.DriverVersion.HighPart);
    const std::uint32_t low = identity.DriverVersion.LowPart;
    std::string report;
    append(report, "[L3DDevice::Create] Using a D3D Adapter is %.511s(%.511s v%d.%d.%d.%d).\r\n", identity.Description,
           identity.Driver, static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16),
           static_cast<int>(low & 0xFFFF));
    // A mode is described only if its capability bit survived creation; otherwise a fixed line
    // says it cannot be used.
    if (capabilities & L3D_DEVCAPS_FULLSCREEN)
        appendMode(report, "Fullscreen", fullscreenParameters, chosenBits);
    else
        report += "\tCan't use in fullscreen mode.\r\n";
    if (capabilities & L3D_DEVCAPS_WINDOW)
        appendMode(report, "Window", windowParameters, displayBits);
    else
        report += "\tCan't use in window mode.\r\n";
    append(report,
           "\tStencil: %s\r\n\tTexture Compress: %s\r\n\tVertex Shader: %s\r\n\tVertex Shader Const: %d\r\n"
           "\tVertex Shader Matrix: %d\r\n\tPixel Shader: %s\r\n\tTexture mipmap: %s\r\n",
           enabled(capabilities, L3D_DEVCAPS_STENCIL), enabled(capabilities, L3D_DEVCAPS_COMPRESSED),
           enabled(capabilities, L3D_DEVCAPS_VERTEXSHADER), static_cast<int>(caps.MaxVertexShaderConst),
           kVertexShaderMatrices, enabled(capabilities, L3D_DEVCAPS_PIXELSHADER),
           enabled(capabilities, L3D_DEVCAPS_MIPMAP));
    // Logged as it is: adapter texts may hold percent signs.
    lLog(0, "%s", report.c_str());
}
