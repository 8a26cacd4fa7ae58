// The texture formats the device picks for colour and alpha textures.
#include "render/device/l3ddevice.h"

#include "base/lerr/lerr.h"
#include "image/dimg_kind.h"
#include "render/device/l3dadapter.h"
#include "render/device/l3dformat.h"

#include <span>

namespace {

// Pairs a texture format with the image pixel kind that is stored next to the chosen format.
struct Candidate {
    D3DFORMAT format;
    std::uint32_t kind;
};

// In order of preference: the frame buffer's own depth first.
constexpr Candidate kColour16[] = {
    {D3DFMT_R5G6B5, DIMG_RGB565},     {D3DFMT_X1R5G5B5, DIMG_ARGB1555}, {D3DFMT_A1R5G5B5, DIMG_ARGB1555},
    {D3DFMT_X4R4G4B4, DIMG_ARGB4444}, {D3DFMT_A4R4G4B4, DIMG_ARGB4444}, {D3DFMT_R8G8B8, DIMG_BGR888},
    {D3DFMT_X8R8G8B8, DIMG_BGRA8888}, {D3DFMT_A8R8G8B8, DIMG_BGRA8888}, {D3DFMT_X8B8G8R8, DIMG_RGBA8888},
    {D3DFMT_A8B8G8R8, DIMG_RGBA8888},
};
// Prefers 24- and 32-bit formats and falls back to the 16-bit ones.
constexpr Candidate kColour32[] = {
    {D3DFMT_R8G8B8, DIMG_BGR888},     {D3DFMT_X8R8G8B8, DIMG_BGRA8888}, {D3DFMT_A8R8G8B8, DIMG_BGRA8888},
    {D3DFMT_X8B8G8R8, DIMG_RGBA8888}, {D3DFMT_A8B8G8R8, DIMG_RGBA8888}, {D3DFMT_R5G6B5, DIMG_RGB565},
    {D3DFMT_X1R5G5B5, DIMG_ARGB1555}, {D3DFMT_A1R5G5B5, DIMG_ARGB1555}, {D3DFMT_X4R4G4B4, DIMG_ARGB4444},
    {D3DFMT_A4R4G4B4, DIMG_ARGB4444},
};
// Prefers 4-bit alpha and falls back to 8-bit alpha.
constexpr Candidate kAlpha16[] = {
    {D3DFMT_A4R4G4B4, DIMG_ARGB4444},
    {D3DFMT_A8R8G8B8, DIMG_BGRA8888},
    {D3DFMT_A8B8G8R8, DIMG_RGBA8888},
};
// Prefers 8-bit alpha and falls back to 4-bit alpha.
constexpr Candidate kAlpha32[] = {
    {D3DFMT_A8R8G8B8, DIMG_BGRA8888},
    {D3DFMT_A8B8G8R8, DIMG_RGBA8888},
    {D3DFMT_A4R4G4B4, DIMG_ARGB4444},
};

// Returns the first candidate the adapter accepts with this display format, or null when none is
// accepted, so the table order decides the result.
const Candidate* firstAccepted(const L3D_ADAPTERINFO& adapter, D3DFORMAT adapterFormat,
                               std::span<const Candidate> candidates)
{
    for (const Candidate& candidate : candidates) {
        if (l3dCheckTextureFormat(adapter, adapterFormat, candidate.format))
            return &candidate;
    }
    return nullptr;
}

} // namespace

// Runs after `_CreateD3DDevice`, because it reads the format of the mode that `windowed` names. A
// colour depth above 16, e.g. 24 or 32, selects the deep tables; 16 selects the shallow ones. No
// acceptable format is fatal.
void L3DDevice::_CreateTextureManager()
{
    const L3D_ADAPTERINFO& info = *l3dGetAdapter(adapter);
    const D3DFORMAT adapterFormat =
        windowed ? windowParameters.BackBufferFormat : fullscreenParameters.BackBufferFormat;
    const bool deep = colorBits > 16;

    const Candidate* colour = firstAccepted(info, adapterFormat, deep ? std::span(kColour32) : std::span(kColour16));
    if (!colour)
        lErrFatal("[L3DDevice::_CreateTexture] カラーテクスチャフォーマットが見つかりません");
    colorTextureFormat = colour->format;
    colorTextureKind = colour->kind;

    const Candidate* alpha = firstAccepted(info, adapterFormat, deep ? std::span(kAlpha32) : std::span(kAlpha16));
    if (!alpha)
        lErrFatal("[L3DDevice::_CreateTexture] アルファテクスチャフォーマットが見つかりません");
    alphaTextureFormat = alpha->format;
    alphaTextureKind = alpha->kind;

    lLog(0, "[L3DDevice::_CreateTextureManager]\r\n\tColor texture format: %s\r\n\tAlpha texture format: %s\r\n",
         l3dGetFormatName(colorTextureFormat), l3dGetFormatName(alphaTextureFormat));
}
