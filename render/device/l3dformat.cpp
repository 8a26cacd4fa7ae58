/*
 * Looks up Direct3D formats in a fixed table and probes an adapter for a display format, a depth
 * format and texture support. Every search walks the table from the top and stops at the first row
 * that passes, so the table's order is the order of preference. The depth and compressed-texture
 * checks first find the display format for the requested bits and size, then test against it.
 */
#include "render/device/l3dformat.h"

// Within a bit depth, higher rows win: for 16 bits R5G6B5 is tried before X1R5G5B5 and X4R4G4B4,
// and for 32 bits X8R8G8B8 before X8B8G8R8. Only rows without alpha are marked usable for display.
const L3D_FORMATINFO l3dFormatTable[] = {
    {D3DFMT_R5G6B5, 16, 0, 0, 1, "R5G6B5"},
    {D3DFMT_X1R5G5B5, 16, 0, 0, 1, "X1R5G5B5"},
    {D3DFMT_A1R5G5B5, 16, 0, 0, 0, "A1R5G5B5"},
    {D3DFMT_X4R4G4B4, 16, 0, 0, 1, "X4R4G4B4"},
    {D3DFMT_A4R4G4B4, 16, 0, 0, 0, "A4R4G4B4"},
    {D3DFMT_X8R8G8B8, 32, 0, 0, 1, "X8R8G8B8"},
    {D3DFMT_A8R8G8B8, 32, 0, 0, 0, "A8R8G8B8"},
    {D3DFMT_X8B8G8R8, 32, 0, 0, 1, "X8B8G8R8"},
    {D3DFMT_A8B8G8R8, 32, 0, 0, 0, "A8B8G8R8"},
    {D3DFMT_R8G8B8, 24, 0, 0, 1, "R8G8B8"},
    {D3DFMT_DXT1, 0, 0, 0, 0, "DXT1"},
    {D3DFMT_DXT3, 0, 0, 0, 0, "DXT3"},
    {D3DFMT_D15S1, 0, 15, 1, 0, "D15S1"},
    {D3DFMT_D16, 0, 16, 0, 0, "D16"},
    {D3DFMT_D24X8, 0, 24, 0, 0, "D24X8"},
    {D3DFMT_D24X4S4, 0, 24, 4, 0, "D24X4S4"},
    {D3DFMT_D24S8, 0, 24, 8, 0, "D24S8"},
    {D3DFMT_D32, 0, 32, 0, 0, "D32"},
    {D3DFMT_UNKNOWN, 0, 0, 0, 0, ""},
};

namespace {

// Depth formats below this many bits are never chosen.
constexpr std::uint32_t kMinimumDepthBits = 24;

// The table ends at the row with an empty name, not by a count.
bool isEnd(const L3D_FORMATINFO& row) { return row.name[0] == '\0'; }

bool displayMode(const L3D_ADAPTERINFO& adapter, D3DDISPLAYMODE& mode)
{
    return SUCCEEDED(l3dGetDirect3D()->GetAdapterDisplayMode(adapter.caps.AdapterOrdinal, &mode));
}

// A full-screen mode of exactly that size in that format passes the device
// check.
bool hasFullScreenMode(std::uint32_t ordinal, D3DFORMAT format, std::uint32_t width, std::uint32_t height)
{
    IDirect3D9* d3d = l3dGetDirect3D();
    const std::uint32_t modes = d3d->GetAdapterModeCount(ordinal, format);
    for (std::uint32_t j = 0; j < modes; ++j) {
        D3DDISPLAYMODE mode{};
        if (FAILED(d3d->EnumAdapterModes(ordinal, format, j, &mode)) || mode.Width != width || mode.Height != height)
            continue;
        // The format serves as both display and back buffer, full screen (windowed false).
        if (SUCCEEDED(d3d->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, format, format, 0)))
            return true;
    }
    return false;
}

} // namespace

bool l3dFormatHasBits(D3DFORMAT format, std::uint32_t colorBits)
{
    for (const L3D_FORMATINFO* row = l3dFormatTable; !isEnd(*row); ++row) {
        // DXT and depth rows have zero colour bits, so a query for 0 bits matches them.
        if (row->format == format && row->colorBits == colorBits)
            return true;
    }
    return false;
}

const char* l3dGetFormatName(D3DFORMAT format)
{
    for (const L3D_FORMATINFO* row = l3dFormatTable; !isEnd(*row); ++row) {
        if (row->format == format)
            return row->name;
    }
    return "unknown";
}

std::uint32_t l3dGetDisplayBits(const L3D_ADAPTERINFO& adapter)
{
    D3DDISPLAYMODE mode{};
    if (!displayMode(adapter, mode))
        return 0;
    // A desktop in R5G6B5 gives 16 and one in X8R8G8B8 gives 32.
    for (std::uint32_t bits : {16u, 24u, 32u}) {
        if (l3dFormatHasBits(mode.Format, bits))
            return bits;
    }
    return 0;
}

bool l3dCheckWindowMode(const L3D_ADAPTERINFO& adapter)
{
    D3DDISPLAYMODE mode{};
    return displayMode(adapter, mode) &&
           SUCCEEDED(l3dGetDirect3D()->CheckDeviceType(adapter.caps.AdapterOrdinal, D3DDEVTYPE_HAL, mode.Format,
                                                       mode.Format, 1));
}

bool l3dFindDisplayFormat(std::uint32_t adapter, D3DFORMAT& out, std::uint32_t colorBits, std::uint32_t width,
                          std::uint32_t height)
{
    const L3D_ADAPTERINFO* info = l3dGetAdapter(adapter);
    if (!info)
        return false;
    // Windowed requests take the desktop format when windowed drawing works. When it does not, the
    // loop finds nothing either, since every display-usable row has 16, 24 or 32 bits, so
    // colorBits 0 returns false.
    if (colorBits == 0 && l3dCheckWindowMode(*info)) {
        D3DDISPLAYMODE mode{};
        if (displayMode(*info, mode)) {
            out = mode.Format;
            return true;
        }
    }
    for (const L3D_FORMATINFO* row = l3dFormatTable; !isEnd(*row); ++row) {
        if (!row->displayUsable || row->colorBits != colorBits)
            continue;
        if (hasFullScreenMode(info->caps.AdapterOrdinal, row->format, width, height)) {
            out = row->format;
            return true;
        }
    }
    return false;
}

bool l3dFindDepthFormat(std::uint32_t adapter, D3DFORMAT& out, std::uint32_t colorBits, std::uint32_t width,
                        std::uint32_t height)
{
    D3DFORMAT display = D3DFMT_UNKNOWN;
    if (!l3dFindDisplayFormat(adapter, display, colorBits, width, height))
        return false;
    // Not null here: the display search above returns false when the adapter is missing.
    const std::uint32_t ordinal = l3dGetAdapter(adapter)->caps.AdapterOrdinal;
    IDirect3D9* d3d = l3dGetDirect3D();
    for (const L3D_FORMATINFO* row = l3dFormatTable; !isEnd(*row); ++row) {
        // Skips D15S1, D16 and every non-depth row, whose depth bits are 0, so D24X8 is tried
        // first.
        if (row->depthBits < kMinimumDepthBits)
            continue;
        // The format must work as a depth-stencil surface and also match the display format as
        // render target.
        if (SUCCEEDED(d3d->CheckDeviceFormat(ordinal, D3DDEVTYPE_HAL, display, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, row->format)) &&
            SUCCEEDED(d3d->CheckDepthStencilMatch(ordinal, D3DDEVTYPE_HAL, display, display, row->format))) {
            out = row->format;
            return true;
        }
    }
    return false;
}

bool l3dCheckCompressedTextures(std::uint32_t adapter, std::uint32_t colorBits, std::uint32_t width,
                                std::uint32_t height)
{
    D3DFORMAT display = D3DFMT_UNKNOWN;
    if (!l3dFindDisplayFormat(adapter, display, colorBits, width, height))
        return false;
    const L3D_ADAPTERINFO& info = *l3dGetAdapter(adapter);
    // Both are needed: compressed textures with alpha are made as DXT3, and those without as DXT1.
    return l3dCheckTextureFormat(info, display, D3DFMT_DXT1) && l3dCheckTextureFormat(info, display, D3DFMT_DXT3);
}

bool l3dCheckTextureFormat(const L3D_ADAPTERINFO& adapter, D3DFORMAT adapterFormat, D3DFORMAT format)
{
    return SUCCEEDED(l3dGetDirect3D()->CheckDeviceFormat(adapter.caps.AdapterOrdinal, D3DDEVTYPE_HAL, adapterFormat,
                                                         0, D3DRTYPE_TEXTURE, format));
}
