/*
 * Manages the Direct3D texture behind one engine texture record. Releasing it tells the owning
 * device to drop it from its state cache. Detaching also hands the record back to the device
 * through _GiveBackTexture and clears the link. After a device reset, default-pool textures are
 * rebuilt at their stored size, and Lock opens level 0 of a managed single-level texture for
 * writing.
 */
#include "render/device/l3dtexture.h"

#include "base/lerr/lerr.h"
#include "render/device/l3ddevice.h"

L3DTexture::~L3DTexture()
{
    // The device pointer is saved first because _Detach clears it, and the record still has to
    // come off the device's list afterwards.
    L3DDevice* owner = device;
    _Detach();
    if (owner)
        owner->_RemoveTexture(this);
}

void* L3DTexture::Lock(std::uint32_t lockWidth, std::uint32_t lockHeight, std::uint32_t& pitch)
{
    if (type != L3D_TEXTURE_MANAGED || levels > 1 || !texture)
        lErrFatal("[L3DTexture::Lock] テクスチャをロックできません");
    // The rectangle runs from the origin to (lockWidth, lockHeight), so the returned bits start at
    // texel (0, 0); lock flags are 0.
    const RECT area{0, 0, static_cast<std::int32_t>(lockWidth), static_cast<std::int32_t>(lockHeight)};
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, &area, 0)))
        lErrFatal("[L3DTexture::Lock] テクスチャのロックに失敗しました");
    pitch = static_cast<std::uint32_t>(locked.Pitch);
    return locked.pBits;
}

void L3DTexture::_ReleaseTexture()
{
    if (!texture)
        return;
    // The device forgets the pointer before Release, while the pointer still names a live texture.
    if (device)
        device->_ForgetTexture(texture);
    texture->Release();
    texture = nullptr;
}

void L3DTexture::_Detach()
{
    _ReleaseTexture();
    if (device)
        device->_GiveBackTexture(*this);
    device = nullptr;
}

void L3DTexture::_Reset()
{
    // Only default-pool textures are lost with the device; other types, and records with no
    // device, keep what they have.
    if (type != L3D_TEXTURE_DEFAULT || !device)
        return;
    _ReleaseTexture();
    texture = device->_CreateDefaultTexture(width, height);
    if (!texture)
        lErrFatal("[L3DTexture::_Reset] テクスチャが復元できませんでした。");
}
