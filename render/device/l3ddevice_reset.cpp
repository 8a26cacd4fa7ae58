// A lost device's reset, with the textures and buffers it must make again.
#include "render/device/l3ddevice.h"

#include "render/device/l3dadapter.h"
#include "render/device/l3dbuffer.h"
#include "render/device/l3dresource_list.h"
#include "render/device/l3dtexture.h"

// Returns true when the device can draw afterwards; every failure sets `lost`. With
// `windowedCheck`, a resized window or a changed desktop format also forces a reset, and the
// target is window mode when it is usable. Without it, only a `D3DERR_DEVICENOTRESET` device is
// reset, always into full screen.
bool L3DDevice::Reset(bool windowedCheck)
{
    if (!device) {
        lost = 1;
        return false;
    }
    // Cleared up front; each failure path sets it again through `giveUp`.
    lost = 0;
    const auto giveUp = [this] {
        lost = 1;
        return false;
    };

    std::uint32_t clientWidth = 0;
    std::uint32_t clientHeight = 0;
    D3DDISPLAYMODE display{};
    if (windowedCheck) {
        _ClientSize(clientWidth, clientHeight);
        if (FAILED(l3dGetDirect3D()->GetAdapterDisplayMode(caps.AdapterOrdinal, &display)))
            return giveUp();
        const HRESULT hr = device->TestCooperativeLevel();
        // A resized window or a changed desktop needs a reset even while the
        // device itself is fine.
        const bool unchanged = windowed && windowParameters.BackBufferWidth == clientWidth &&
                               windowParameters.BackBufferHeight == clientHeight &&
                               windowParameters.BackBufferFormat == display.Format;
        // `unchanged` requires being in window mode, so a full-screen device with `windowedCheck`
        // set is always reset, which moves it into window mode.
        if (unchanged && SUCCEEDED(hr))
            return true;
        // D3DERR_DEVICENOTRESET is the one failure a reset can cure.
        if (FAILED(hr) && hr != D3DERR_DEVICENOTRESET)
            return giveUp();
    } else {
        const HRESULT hr = device->TestCooperativeLevel();
        if (SUCCEEDED(hr))
            return true;
        if (hr != D3DERR_DEVICENOTRESET)
            return giveUp();
    }

    // Default-pool textures and dynamic buffers are released before `Reset`, which Direct3D 9
    // refuses while such resources exist. Managed textures and buffers are left alone.
    _Unbind();
    _LostTextures();
    _LostVBuffers();
    _LostIBuffers();
    if (windowedCheck && (capabilities & L3D_DEVCAPS_WINDOW)) {
        // A copy is reset and stored only on success, e.g. a window grown from 800x600 to 1024x768
        // keeps its old recorded size if the reset fails.
        D3DPRESENT_PARAMETERS parameters = windowParameters;
        parameters.BackBufferWidth = clientWidth;
        parameters.BackBufferHeight = clientHeight;
        parameters.BackBufferFormat = display.Format;
        if (FAILED(device->Reset(&parameters)))
            return giveUp();
        windowed = 1;
        windowParameters = parameters;
    } else {
        if (!(capabilities & L3D_DEVCAPS_FULLSCREEN))
            return giveUp();
        if (FAILED(device->Reset(&fullscreenParameters)))
            return giveUp();
        windowed = 0;
    }

    // A reset discards device state, so textures and buffers are rebuilt and the default states
    // are sent again before the device is used.
    _Unbind();
    _ResetTextures();
    _ApplyDefaultState();
    _ResetVBuffers();
    _ResetIBuffers();
    return true;
}

void L3DDevice::_LostTextures()
{
    l3dListForEach(textures, [](L3DTexture& texture) {
        if (texture.type == L3D_TEXTURE_DEFAULT)
            texture._ReleaseTexture();
    });
}

// `_Reset` is called on every texture, not only on those released by `_LostTextures`.
void L3DDevice::_ResetTextures()
{
    l3dListForEach(textures, [](L3DTexture& texture) { texture._Reset(); });
}

void L3DDevice::_LostVBuffers()
{
    l3dListForEach(vertexBuffers, [](L3DVBuffer& buffer) {
        if (buffer.kind == L3D_BUFFER_DYNAMIC)
            buffer._ReleaseBuffer();
    });
}

void L3DDevice::_ResetVBuffers()
{
    l3dListForEach(vertexBuffers, [](L3DVBuffer& buffer) { buffer._Reset(); });
}

void L3DDevice::_LostIBuffers()
{
    l3dListForEach(indexBuffers, [](L3DIBuffer& buffer) {
        if (buffer.kind == L3D_BUFFER_DYNAMIC)
            buffer._ReleaseBuffer();
    });
}

void L3DDevice::_ResetIBuffers()
{
    l3dListForEach(indexBuffers, [](L3DIBuffer& buffer) { buffer._Reset(); });
}

// The texture uses the current mode's back-buffer format in the default pool. Callers get null on
// failure, and such a texture is released again by `_LostTextures` if its type is
// `L3D_TEXTURE_DEFAULT`.
IDirect3DTexture9* L3DDevice::_CreateDefaultTexture(std::uint32_t width, std::uint32_t height)
{
    _Unbind();
    const D3DFORMAT format = windowed ? windowParameters.BackBufferFormat : fullscreenParameters.BackBufferFormat;
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_DEFAULT, &texture, nullptr)))
        return nullptr;
    return texture;
}

// Covers the whole client area with a depth range of 0 to 1; without a device it does nothing.
void L3DDevice::SetDefaultViewport()
{
    if (!device)
        return;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    _ClientSize(width, height);
    const D3DVIEWPORT9 viewport{0, 0, width, height, 0.0f, 1.0f};
    device->SetViewport(&viewport);
}
