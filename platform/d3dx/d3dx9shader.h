#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/wintypes.h"

// The shader constant table of D3DX 9, as far as this system uses it: made
// from a shader's token stream, reference-counted, and holding the stream's
// "CTAB" comment (empty for shaders that carry none, as ours do).
class ID3DXConstantTable {
public:
    ID3DXConstantTable(const ID3DXConstantTable&) = delete;
    ID3DXConstantTable& operator=(const ID3DXConstantTable&) = delete;

    uint32_t AddRef() { return ++refs_; }
    uint32_t Release();

    const void* GetBufferPointer() const { return table_.data(); }
    uint32_t GetBufferSize() const { return static_cast<uint32_t>(table_.size() * sizeof(uint32_t)); }

private:
    friend HRESULT D3DXGetShaderConstantTable(const uint32_t*, ID3DXConstantTable**, size_t);
    explicit ID3DXConstantTable(std::vector<uint32_t> table) : table_(std::move(table)) {}
    ~ID3DXConstantTable() = default;

    uint32_t refs_ = 1;
    std::vector<uint32_t> table_;
};

// Makes the constant table of a vertex or pixel shader of `functionSize`
// bytes; D3DERR_INVALIDCALL when the stream is not a shader.
HRESULT D3DXGetShaderConstantTable(const uint32_t* function, ID3DXConstantTable** table, size_t functionSize);
