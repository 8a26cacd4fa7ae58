/*
 * Writes the information report that closes a successful device creation. It covers the adapter's
 * driver texts and version, the chosen render, depth and texture formats, the back-buffer size and
 * window mode, texture limits and compression, free texture memory, presentation interval, and
 * shader and compatibility state. It reads the filled present parameters, caps and flags and calls
 * the device, so it must run after every creation step.
 */
#include "platform/video/video_log.h"

#include <cstring>
#include <string>

#include "base/kov/kovreport.h"
#include "platform/d3d/d3d9.h"
#include "platform/video/video.h"
#include "platform/win/msw_dll.h"

namespace {

// An identifier text up to its terminator, or its whole field without one.
template <size_t N>
std::string fieldText(const char (&field)[N])
{
    // strnlen stops at N, so a field with no terminator yields all N characters without reading
    // past the array.
    return std::string(field, strnlen(field, N));
}

const char16_t* enabled(bool on)
{
    return on ? u"Enable" : u"Disable";
}

} // namespace

void _kovMswVideoLogDevice(const KOVRA_MSW_VIDEO* video, bool vertexShader, bool pixelShader)
{
    const D3DPRESENT_PARAMETERS& present = video->present;
    D3DADAPTER_IDENTIFIER9 identifier{};
    // The identifier starts zeroed, so if this call fails the texts log empty and the version logs
    // as 0.0.0.0.
    kovMswD3D9->GetAdapterIdentifier(video->adapter, 0, &identifier);
    // The 64-bit driver version is split into four 16-bit parts: a high part of 0x00060014 and a
    // low part of 0x000D0001 log as 6.20.13.1.
    const auto high = static_cast<uint32_t>(identifier.DriverVersion.HighPart);
    const uint32_t low = identifier.DriverVersion.LowPart;

    kovReport(KOV_REPORT_INFORMATION, u"Direct3Dデバイスを作成しました。");
    kovReport(KOV_REPORT_INFORMATION, u"Driver: \"%s\" \"%s\" \"%s\" (%d.%d.%d.%d)", fieldText(identifier.Driver),
        fieldText(identifier.Description), fieldText(identifier.DeviceName), static_cast<int32_t>(high >> 16),
        static_cast<int32_t>(high & 0xFFFF), static_cast<int32_t>(low >> 16), static_cast<int32_t>(low & 0xFFFF));
    kovReport(KOV_REPORT_INFORMATION, u"Render format: %ls", _kovMswVideoGetFormatName(present.BackBufferFormat));
    kovReport(KOV_REPORT_INFORMATION, u"Depth format: %ls", _kovMswVideoGetFormatName(present.AutoDepthStencilFormat));
    kovReport(KOV_REPORT_INFORMATION, u"Res: %ux%u (%ls)", present.BackBufferWidth, present.BackBufferHeight,
        present.Windowed ? u"Windowed" : u"Fullscreen");
    kovReport(KOV_REPORT_INFORMATION, u"Color Texture format: %ls", _kovMswVideoGetFormatName(video->colorTextureFormat));
    kovReport(KOV_REPORT_INFORMATION, u"Alpha Texture format: %ls", _kovMswVideoGetFormatName(video->alphaTextureFormat));
    kovReport(KOV_REPORT_INFORMATION, u"Max texture size: %ux%u", video->caps.MaxTextureWidth,
        video->caps.MaxTextureHeight);
    kovReport(KOV_REPORT_INFORMATION, u"Square texture: %ls",
        enabled((video->caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0));
    kovReport(KOV_REPORT_INFORMATION, u"Power texture: %ls",
        enabled((video->caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0));
    kovReport(KOV_REPORT_INFORMATION, u"Texture compress: DXT1(%ls) DXT5(%ls)",
        enabled((video->flags & KOV_MSW_VIDEO_DXT1) != 0), enabled((video->flags & KOV_MSW_VIDEO_DXT5) != 0));
    // This asks the device itself for free texture memory, so the device must already exist.
    kovReport(KOV_REPORT_INFORMATION, u"Video memory: %u bytes", video->device->GetAvailableTextureMem());
    kovReport(KOV_REPORT_INFORMATION, u"Flip: %ls",
        present.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? u"Immidiate" : u"Default");
    kovReport(KOV_REPORT_INFORMATION, u"Vertex Shader: %ls", vertexShader ? u"Hardware" : u"Software");
    kovReport(KOV_REPORT_INFORMATION, u"Pixel Shader: %ls", enabled(pixelShader));
    kovReport(KOV_REPORT_INFORMATION, u"Compatible: %ls",
        enabled((video->flags & KOV_MSW_VIDEO_COMPATIBLE_RENDERING) != 0));
}
