/*
 * Vertex and pixel shader records release their Direct3D shader and unlist themselves from their
 * device when destroyed.
 */
#include "render/device/l3dshader.h"

#include "render/device/l3ddevice.h"

template <class D3DShader>
void L3DShaderRecord<D3DShader>::_Detach()
{
    if (shader) {
        shader->Release();
        shader = nullptr;
    }
    device = nullptr;
}

template class L3DShaderRecord<IDirect3DVertexShader9>;
template class L3DShaderRecord<IDirect3DPixelShader9>;

L3DVShader::~L3DVShader()
{
    // Read before _Detach clears it, so the device can still be told.
    L3DDevice* owner = device;
    _Detach();
    if (owner)
        owner->_RemoveVShader(this);
}

L3DPShader::~L3DPShader()
{
    L3DDevice* owner = device;
    _Detach();
    if (owner)
        owner->_RemovePShader(this);
}
