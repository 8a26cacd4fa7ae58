// Textures by name: finding, sizing and making them, plain, alpha and compressed.
#include "render/device/l3ddevice.h"

#include "base/dbtl/dstring.h"
#include "base/dbtl/dtext.h"
#include "base/lerr/lerr.h"
#include "platform/d3d/format_info.h"
#include "render/device/l3dlocked_level.h"
#include "render/device/l3dtexture.h"
#include "render/device/l3dtexture_data.h"

#include <algorithm>

namespace {

// DXT data is stored in 4x4 texel blocks, so a level of height h has h / 4 rows of blocks, rounded
// up.
constexpr std::uint32_t kDxtBlockSide = 4;

// The smallest power of two at least `value`; 64 bits, so no 32-bit size
// can overflow it.
std::uint64_t powerOfTwoAtLeast(std::uint64_t value)
{
    // Doubles from 1 until it reaches the value: 5 gives 8, 64 stays 64, and 0 gives 1.
    std::uint64_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

// Reads a level's rows of blocks into the locked memory at its pitch; false
// on a short read.
bool readBlockRows(dbtl::DData& stream, const L3DLockedLevel& level, bool alpha)
{
    const std::uint64_t rowBytes = l3dDxtRowBytes(level.Width(), alpha);
    // Rounds up, so a 2x2 or 1x1 level still holds one row of blocks.
    const std::uint32_t rows = (level.Height() + kDxtBlockSide - 1) / kDxtBlockSide;
    // A row of blocks wider than the locked pitch would run into the next row, so such a level is
    // refused.
    if (rowBytes > level.Pitch())
        return false;
    for (std::uint32_t row = 0; row < rows; ++row) {
        // The offset is computed in 64 bits so row times pitch cannot wrap.
        std::uint8_t* target = level.Bits() + std::uint64_t{row} * level.Pitch();
        // Any count other than rowBytes, such as at the end of the stream, fails the whole level.
        if (stream.Read(static_cast<std::int64_t>(rowBytes), target) != static_cast<std::int64_t>(rowBytes))
            return false;
    }
    return true;
}

// Marked noreturn so callers need no code after it; the message names the stream.
[[noreturn]] void unreadableTexture(dbtl::DData& stream)
{
    lErrFatal("[L3DDevice::CreateTextureDXTn] テクスチャファイル\"%s\"を読み込めませんでした。", stream.GetName());
}

} // namespace

// Walks the device's list comparing names without case. A null or empty name never matches, so
// unnamed textures are never duplicates. The list's references do not count, so a match is
// returned as a share of the record's own self reference.
dbtl::rcptr<L3DTexture> L3DDevice::_FindTexture(const char* name)
{
    if (!name || *name == '\0')
        return {};
    for (auto position = textures.GetHeadPosition(); position != textures.GetEndPosition();
         position = textures.GetNextPosition(position)) {
        const dbtl::rcptr<L3DTexture>& entry = textures.GetAt(position);
        if (dbtl::DString::CompareNoCase(entry->name, name) == 0)
            return entry->self.Share();
    }
    return {};
}

// Example on a device wanting square powers of two, at most 2048 wide and 1024 high: 300x100
// becomes 512x128, then 512x512, within both caps; 3000x10 becomes 4096x4096, is clamped to
// 2048x1024, and is then squared down to 1024x1024.
void L3DDevice::_AdjustTextureSize(std::uint32_t& width, std::uint32_t& height) const
{
    // Widened so that a side rounded up past 2^31 still fits until the caps clamp it.
    std::uint64_t w = width;
    std::uint64_t h = height;
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
        w = powerOfTwoAtLeast(w);
        h = powerOfTwoAtLeast(h);
    }
    const bool square = caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY;
    if (square)
        w = h = std::max(w, h);
    w = std::min<std::uint64_t>(w, caps.MaxTextureWidth);
    h = std::min<std::uint64_t>(h, caps.MaxTextureHeight);
    // Needed again because the two maxima can differ and leave the sides unequal.
    if (square)
        w = h = std::min(w, h);
    width = static_cast<std::uint32_t>(w);
    height = static_cast<std::uint32_t>(h);
}

// The name also serves as the file named in budget error messages.
dbtl::rcptr<L3DTexture>& L3DDevice::CreateTexture(dbtl::rcptr<L3DTexture>& out, const char* name,
                                                  std::uint32_t width, std::uint32_t height, bool alpha, bool mip)
{
    return _MakeTexture(out, name, name, width, height, alpha, mip);
}

dbtl::rcptr<L3DTexture>& L3DDevice::_MakeTexture(dbtl::rcptr<L3DTexture>& out, const char* name, const char* file,
                                                 std::uint32_t width, std::uint32_t height, bool alpha, bool mip)
{
    // Emptied first, so the check at the end sees any failure to fill it.
    out.Reset();
    if (_FindTexture(name))
        lErrFatal("[L3DDevice::_CreateTexture] テクスチャ\"%s\"はすでに存在しています。", name);
    _AdjustTextureSize(width, height);
    // Mipmaps are dropped on devices without mipmap support.
    if (!(capabilities & L3D_DEVCAPS_MIPMAP))
        mip = false;
    const D3DFORMAT format = alpha ? alphaTextureFormat : colorTextureFormat;
    const std::uint32_t kind = alpha ? alphaTextureKind : colorTextureKind;
    // Charged before Direct3D allocates anything, for the whole chain when mipmapped, so a texture
    // over either budget is fatal here. The device's total grows only in _HoldTexture, once
    // creation succeeds.
    const std::uint64_t bytes = _ChargeTexture("L3DDevice::CreateTexture", file, format, width, height,
                                               mip ? d3d9::fullMipLevelCount(width, height) : 1);

    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks Direct3D for the full chain down to 1x1, matching the chain charged
    // above.
    if (SUCCEEDED(device->CreateTexture(width, height, mip ? 0 : 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr))) {
        texture->SetPriority(0);
        out.Create();
        out->device = this;
        out->texture = texture;
        dbtl::DStrCopy(out->name, name ? name : "");
        out->kind = kind;
        out->width = width;
        out->height = height;
        out->alpha = alpha;
        // The level count is taken from the created texture, not from the request.
        out->levels = texture->GetLevelCount();
        out->type = L3D_TEXTURE_MANAGED;
        // The record watches itself; _FindTexture hands out shares of this reference.
        out->self = dbtl::rcptr_watch<L3DTexture>(out);
        _HoldTexture(*out, bytes);
    } else if (texture) {
        texture->Release();
    }
    if (!out) {
        lErrFatal("[L3DDevice::CreateTexture] テクスチャが作成できません。(%ux%u)(alpha: %s)(mip: %s)(pri: %d)", width,
                  height, alpha ? "true" : "false", mip ? "true" : "false", 0);
    }
    return out;
}

dbtl::rcptr<L3DTexture>& L3DDevice::CreateAlphaTexture(dbtl::rcptr<L3DTexture>& out, std::uint32_t width,
                                                       std::uint32_t height)
{
    // Unnamed, so never found or refused as a duplicate; alpha, without mipmaps.
    return CreateTexture(out, "", width, height, true, false);
}

dbtl::rcptr<L3DTexture>& L3DDevice::CreateTextureDXTn(dbtl::rcptr<L3DTexture>& out, const char* name,
                                                      dbtl::DData& stream, std::uint32_t size, bool alpha, bool mip)
{
    out.Reset();
    if (_FindTexture(name))
        lErrFatal("[L3DDevice::CreateTextureDXTn] テクスチャ\"%s\"はすでに存在しています。", name);
    if (!(capabilities & L3D_DEVCAPS_COMPRESSED))
        lErrFatal("[L3DDevice::CreateTextureDXTn] このパソコンは圧縮テクスチャに対応していません。");
    std::uint32_t width = size;
    std::uint32_t height = size;
    _AdjustTextureSize(width, height);
    // Compressed blocks cannot be rescaled, so a side the device would change is refused. For
    // example, 300 rounds up to 512 on a power-of-two device, and 4096 exceeds a 2048 maximum.
    if (width != size || height != size)
        unreadableTexture(stream);
    if (!(capabilities & L3D_DEVCAPS_MIPMAP))
        mip = false;
    // The chain length comes from the side alone; without mipmaps it is one level.
    const std::uint32_t levels = mip ? l3dDxtLevelCount(size) : 1;
    // The side comes without its bytes: a member too short for every level
    // is refused before a texture of that side is made.
    const bool sizeThrows = stream.SetThrow(false);
    // A negative size skips the check below.
    const std::int64_t streamSize = stream.GetSize();
    stream.SetThrow(sizeThrows);
    if (streamSize >= 0) {
        // Clamped at zero when the position is already past the end.
        const std::int64_t remaining = std::max<std::int64_t>(streamSize - stream.Tell(), 0);
        if (static_cast<std::uint64_t>(remaining) < l3dDxtChainBytes(size, levels, alpha))
            lErrFatal("ファイル \"%s\" を読み込めませんでした。", stream.GetName());
    }

    // Charged for the side and levels requested, in DXT3 with alpha and DXT1 without.
    const std::uint64_t bytes = _ChargeTexture("L3DDevice::CreateTextureDXTn", stream.GetName(),
                                               alpha ? D3DFMT_DXT3 : D3DFMT_DXT1, size, size, levels);

    IDirect3DTexture9* made = nullptr;
    // Created with exactly `levels` levels, unlike _MakeTexture's full chain.
    if (FAILED(device->CreateTexture(size, size, levels, 0, alpha ? D3DFMT_DXT3 : D3DFMT_DXT1, D3DPOOL_MANAGED, &made,
                                     nullptr))) {
        if (made)
            made->Release();
        unreadableTexture(stream);
    }
    // Held by the record from here, so that a fatal read error leaks nothing.
    dbtl::rcptr<L3DTexture> record;
    record.Create();
    record->texture = made;
    made->SetPriority(0);
    // Levels are read in order from level 0, each directly after the previous one in the stream.
    const std::uint32_t count = made->GetLevelCount();
    // Reads must not throw, so a short read reaches the error below, where the lock is undone
    // first; the caller's setting is restored on both paths.
    const bool callerThrows = stream.SetThrow(false);
    for (std::uint32_t i = 0; i < count; ++i) {
        L3DLockedLevel level;
        const bool read = level.Lock(*made, i) && readBlockRows(stream, level, alpha);
        if (!read) {
            level.Unlock();
            stream.SetThrow(callerThrows);
            lErrFatal("ファイル \"%s\" を読み込めませんでした。", stream.GetName());
        }
    }
    stream.SetThrow(callerThrows);

    // The record is filled in only after every level is read; until then it is unlisted and holds
    // no charge.
    record->device = this;
    dbtl::DStrCopy(record->name, name ? name : "");
    record->kind = alpha ? L3D_TEXKIND_DXT3 : L3D_TEXKIND_DXT1;
    record->width = size;
    record->height = size;
    record->alpha = alpha;
    record->levels = count;
    record->type = L3D_TEXTURE_DXT;
    record->self = dbtl::rcptr_watch<L3DTexture>(record);
    // Only now is the texture listed and added to the device's total.
    _HoldTexture(*record, bytes);
    out = std::move(record);
    return out;
}
