// Textures made from images: a pack's colour and alpha pictures.
#include "render/device/l3ddevice.h"

#include "base/dbtl/dpath.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "image/dbtl/dimage_holder.h"
#include "image/dimg_merge_alpha.h"
#include "image/dimg_mipmap_blit.h"
#include "image/dimg_stretch_blit.h"
#include "image/load/dimg_load.h"
#include "image/texture/l3d_texture_image.h"
#include "render/device/l3dlocked_level.h"
#include "render/device/l3dtexture.h"
#include "render/device/l3dtexture_data.h"

#include <memory>

namespace {

// Colon-separated extensions passed to the pack search.
constexpr char kPackExtensions[] = "dgt:dgi:png:jpg:jpeg:bmp";

// A texture data file keeps its alpha inverted (0 opaque); the image is its
// own mask, so every kind with alpha gets it back as the engine wants it.
void invertAlpha(dbtl::DImage& image)
{
    // Formats without a merge routine are left unchanged.
    const DimgMergeAlphaRoutine merge = DimgMergeAlphaFor(image.GetFormat());
    if (!merge)
        return;
    std::uint8_t* top = image.LockTop();
    // The image is its own source and mask, merged in place over its whole size.
    merge(image, image, top, top, image.GetWidth(), image.GetHeight());
    image.Unlock();
}

} // namespace

dbtl::rcptr<L3DTexture>& L3DDevice::_CreateTextureFromImage(dbtl::rcptr<L3DTexture>& out, const char* name,
                                                            dbtl::DImage& image, bool alpha, bool mip,
                                                            const char* file)
{
    // Makes the texture at the image's size as adjusted for the device; the file, or the name when
    // no file is given, labels budget errors.
    _MakeTexture(out, name, file ? file : name, image.GetWidth(), image.GetHeight(), alpha, mip);
    L3DTexture& record = *out;
    const std::uint32_t count = record.levels;
    // Every level stays locked until the chain is made: each is reduced from
    // the one above it. Destruction unlocks the last level first.
    const auto locks = std::make_unique<L3DLockedLevel[]>(count);
    const auto holders = std::make_unique<dbtl::DImageHolder[]>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!locks[i].Lock(*record.texture, i))
            lErrFatal("[L3DDevice::_CreateTextureFromImage] テクスチャのロックに失敗しました");
        holders[i].Create(locks[i].Bits(), locks[i].Pitch(), record.kind, locks[i].Width(), locks[i].Height());
        if (i == 0) {
            // Level 0 is stretched because its size can differ from the image's: a 300x200 image
            // on a power-of-two device fills a 512x256 level.
            DimgStretchBlit(holders[0], locks[0].Width(), locks[0].Height(), image, image.GetWidth(),
                            image.GetHeight());
        }
    }
    // Each level is reduced from the one above it, in order, so level i-1 is complete before level
    // i is made.
    for (std::uint32_t i = 1; i < count; ++i) {
        DimgMipmapBlit(holders[i], locks[i].Width(), locks[i].Height(), holders[i - 1], locks[i - 1].Width(),
                       locks[i - 1].Height());
    }
    // The holders let go of the locked memory before the locks are undone at scope exit.
    for (std::uint32_t i = 0; i < count; ++i)
        holders[i].Release();
    return out;
}

dbtl::rcptr<L3DTexture>& L3DDevice::CreateTexturePack(dbtl::rcptr<L3DTexture>& out, const char* name, int pack,
                                                      const char* file, bool mip)
{
    // Checked before the pack is opened; the creating calls check again.
    if (_FindTexture(name))
        lErrFatal("[L3DDevice::CreateTexturePack] テクスチャ\"%s\"はすでに存在しています。", name);
    char resolved[dbtl::kPathSize];
    lfmSearchPackDataExt(resolved, pack, file, kPackExtensions);
    dbtl::DData stream;
    lfmOpenPackData(pack, stream, resolved);

    const bool compressed = capabilities & L3D_DEVCAPS_COMPRESSED;
    dbtl::DData member;
    std::uint32_t size = 0;
    bool alpha = false;
    // When the stream is not texture data, both streams are closed and the picture is loaded as an
    // image, with its alpha taken from the loader.
    if (!l3dGetTextureData(stream, member, size, alpha, compressed)) {
        stream.Close();
        member.Close();
        dbtl::DImage image;
        bool hasAlpha = false;
        l3dLoadTextureImage(pack, image, hasAlpha, file);
        return _CreateTextureFromImage(out, name, image, hasAlpha, mip, resolved);
    }
    // A compressed device reads the member's blocks directly.
    if (compressed)
        return CreateTextureDXTn(out, name, member, size, alpha, mip);

    dbtl::DImage image;
    if (!DimgLoadUnlessStopped(member, image))
        lErrFatal("[L3DDevice::CreateTexturePack] テクスチャファイル\"%s\"の形式が異常。", stream.GetName());
    // Only an image decoded from texture data has its alpha inverted; the fallback above does not.
    invertAlpha(image);
    return _CreateTextureFromImage(out, name, image, alpha, mip, resolved);
}
