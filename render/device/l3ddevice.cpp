/*
 * Builds the device empty and tears it down. Release unbinds the cache's objects and detaches
 * every listed resource kind. It then releases the Direct3D device and clears the state cache. The
 * _Remove methods are how a resource's destructor takes itself off its list, as L3DVBuffer's
 * destructor does. The _Release methods detach a whole list at once during Release.
 */
#include "render/device/l3ddevice.h"

#include "render/device/l3dbuffer.h"
#include "render/device/l3dresource_list.h"
#include "render/device/l3dshader.h"
#include "render/device/l3dtexture.h"

L3DDevice::L3DDevice()
    : device(nullptr),
      windowed(0),
      lost(0),
      window(nullptr),
      adapter(0),
      fullscreenParameters{},
      windowParameters{},
      capabilities(0),
      colorBits(0),
      caps{},
      colorTextureFormat(D3DFMT_UNKNOWN),
      colorTextureKind(0),
      alphaTextureFormat(D3DFMT_UNKNOWN),
      alphaTextureKind(0),
      state{}
{
}

L3DDevice::~L3DDevice() { Release(); }

void L3DDevice::Release()
{
    // Release on a device never created, or already released, does nothing; this lets the
    // destructor follow an explicit Release.
    if (!device)
        return;
    // A bound object and the device hold each other: unbound first, both go.
    // A creation that failed before the cache was built bound nothing.
    if (state.texture[0].flags & L3D_STATE_SUPPORTED)
        _Unbind();
    // Every listed resource gives up its Direct3D object before the device itself is released.
    _ReleasePShaders();
    _ReleaseVShaders();
    _ReleaseIBuffers();
    _ReleaseVBuffers();
    _ReleaseTextures();
    device->Release();
    device = nullptr;
    // Nothing the cache holds belongs to a device any more.
    state = L3D_DEVICE_STATECACHE{};
}

void L3DDevice::_RemoveTexture(L3DTexture* texture) { l3dListRemove(textures, texture); }
void L3DDevice::_RemoveVBuffer(L3DVBuffer* buffer) { l3dListRemove(vertexBuffers, buffer); }
void L3DDevice::_RemoveIBuffer(L3DIBuffer* buffer) { l3dListRemove(indexBuffers, buffer); }
void L3DDevice::_RemoveVShader(L3DVShader* shader) { l3dListRemove(vertexShaders, shader); }
void L3DDevice::_RemovePShader(L3DPShader* shader) { l3dListRemove(pixelShaders, shader); }

void L3DDevice::_ReleaseTextures() { l3dListDetachAll(textures); }
void L3DDevice::_ReleaseVBuffers() { l3dListDetachAll(vertexBuffers); }
void L3DDevice::_ReleaseIBuffers() { l3dListDetachAll(indexBuffers); }
void L3DDevice::_ReleaseVShaders() { l3dListDetachAll(vertexShaders); }
void L3DDevice::_ReleasePShaders() { l3dListDetachAll(pixelShaders); }
