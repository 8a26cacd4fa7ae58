#include "render/device/l3dtexture.h"

#include "render/device/l3ddevice.h"

L3DTexture::~L3DTexture()
{
    L3DDevice* owner = device;
    _Detach();
    if (owner)
        owner->_RemoveTexture(this);
}

void L3DTexture::_Detach()
{
    if (texture) {
        if (device)
            device->_ForgetTexture(texture);
        texture->Release();
        texture = nullptr;
    }
    device = nullptr;
}
