/*
 * Holds shaders and vertex declarations as device children. Each copies the tokens or elements it
 * is given into its own vector, so the caller's buffer may go once construction returns. The
 * vertex shader, pixel shader and declaration constructors are private to all but the device,
 * which alone makes them. Each holds its device through DeviceChild's default.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/object9.h"
#include "platform/d3d/shader_tokens.h"

namespace d3d9 {

// A shader: its token stream up to and including the end token.
class Shader : public DeviceChild {
public:
    std::span<const uint32_t> tokens() const { return tokens_; }

protected:
    // The span must already be measured, ending at the end token; it is copied as it stands.
    Shader(IDirect3DDevice9* device, ObjectKind kind, std::string label, std::span<const uint32_t> tokens)
        : DeviceChild(device, kind, std::move(label)), tokens_(tokens.begin(), tokens.end())
    {
    }

private:
    std::vector<uint32_t> tokens_;
};

}  // namespace d3d9

class IDirect3DVertexShader9 : public d3d9::Shader {
private:
    friend class IDirect3DDevice9;
    IDirect3DVertexShader9(IDirect3DDevice9* device, std::string label, std::span<const uint32_t> tokens)
        : Shader(device, d3d9::ObjectKind::VertexShader, std::move(label), tokens)
    {
    }
};

class IDirect3DPixelShader9 : public d3d9::Shader {
private:
    friend class IDirect3DDevice9;
    IDirect3DPixelShader9(IDirect3DDevice9* device, std::string label, std::span<const uint32_t> tokens)
        : Shader(device, d3d9::ObjectKind::PixelShader, std::move(label), tokens)
    {
    }
};

// A vertex declaration: its elements, without the end marker.
class IDirect3DVertexDeclaration9 : public d3d9::DeviceChild {
public:
    std::span<const D3DVERTEXELEMENT9> elements() const { return elements_; }

private:
    friend class IDirect3DDevice9;
    // The span must already stop before the end marker; it is copied unchanged.
    IDirect3DVertexDeclaration9(IDirect3DDevice9* device, std::string label,
                                std::span<const D3DVERTEXELEMENT9> elements)
        : DeviceChild(device, d3d9::ObjectKind::VertexDeclaration, std::move(label)),
          elements_(elements.begin(), elements.end())
    {
    }
    std::vector<D3DVERTEXELEMENT9> elements_;
};
