#pragma once

#include "platform/d3d/d3d9.h"

class L3DDevice;

// What vertex and pixel shaders share; owned and listed as buffers are.
template <class D3DShader>
class L3DShaderRecord {
public:
    L3DShaderRecord() = default;
    L3DShaderRecord(const L3DShaderRecord&) = delete;
    L3DShaderRecord& operator=(const L3DShaderRecord&) = delete;

    // Releases the Direct3D shader and forgets the device.
    void _Detach();

    L3DDevice* device = nullptr;
    D3DShader* shader = nullptr;

protected:
    ~L3DShaderRecord() = default;
};

class L3DVShader : public L3DShaderRecord<IDirect3DVertexShader9> {
public:
    ~L3DVShader();
};

// Nothing in the engine makes pixel shaders; the device still lists and
// releases any that an added maker would make.
class L3DPShader : public L3DShaderRecord<IDirect3DPixelShader9> {
public:
    ~L3DPShader();
};
