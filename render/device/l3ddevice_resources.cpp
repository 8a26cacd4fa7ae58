// Vertex and index buffers and vertex shaders the device makes.
#include "render/device/l3ddevice.h"

#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "render/device/l3dbuffer.h"
#include "render/device/l3dresource_list.h"
#include "render/device/l3dshader.h"

#include <vector>

namespace {

// Larger than any shader of the engine by far; a member beyond it is not a
// shader, and refusing it keeps a damaged container from asking for a huge
// allocation.
constexpr std::int64_t kMaxShaderBytes = 1 << 20;
// Shader tokens are 32-bit words, so the byte size must be a whole multiple of four.
constexpr std::int64_t kTokenBytes = 4;

} // namespace

// The shader bit is off exactly when the device runs software vertex processing, and the buffers
// are then created for software processing to match.
std::uint32_t L3DDevice::_BufferUsage() const
{
    std::uint32_t usage = D3DUSAGE_WRITEONLY;
    if (!(capabilities & L3D_DEVCAPS_VERTEXSHADER))
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    return usage;
}

// The buffer is fatal on failure and goes into the managed pool, marked `L3D_BUFFER_MANAGED`, so
// `_LostVBuffers` never releases it. It is added to `vertexBuffers`, which the reset code walks.
void L3DDevice::_CreateVBuffer(dbtl::rcptr<L3DVBuffer>& out, std::uint32_t size)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(device->CreateVertexBuffer(size, _BufferUsage(), L3D_RENDERER_FVF, D3DPOOL_MANAGED, &buffer, nullptr)))
        lErrFatal("[L3DDevice::_CreateVBuffer] ビデオメモリが不足しています");
    out.Create();
    out->device = this;
    out->buffer = buffer;
    out->kind = L3D_BUFFER_MANAGED;
    out->size = size;
    out->fvf = L3D_RENDERER_FVF;
    l3dListAdd(vertexBuffers, out.Get());
}

// The buffer is built in a local pointer and only then moved into `out`. It is given priority 0
// and filled from `data` through `SetData`.
void L3DDevice::CreateVBuffer(dbtl::rcptr<L3DVBuffer>& out, const void* data, std::uint32_t size)
{
    dbtl::rcptr<L3DVBuffer> made;
    _CreateVBuffer(made, size);
    out = std::move(made);
    out->buffer->SetPriority(0);
    out->SetData(data, size);
}

// The index buffer holds 16-bit indices, so `size` bytes give size/2 indices, e.g. 600 bytes give
// 300 indices. Otherwise it is built like `_CreateVBuffer` and added to `indexBuffers`.
void L3DDevice::_CreateIBuffer(dbtl::rcptr<L3DIBuffer>& out, std::uint32_t size)
{
    IDirect3DIndexBuffer9* buffer = nullptr;
    if (FAILED(device->CreateIndexBuffer(size, _BufferUsage(), D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr)))
        lErrFatal("[L3DDevice::_CreateIBuffer] ビデオメモリが不足しています");
    out.Create();
    out->device = this;
    out->buffer = buffer;
    out->kind = L3D_BUFFER_MANAGED;
    out->size = size;
    l3dListAdd(indexBuffers, out.Get());
}

void L3DDevice::CreateIBuffer(dbtl::rcptr<L3DIBuffer>& out, const void* data, std::uint32_t size)
{
    dbtl::rcptr<L3DIBuffer> made;
    _CreateIBuffer(made, size);
    out = std::move(made);
    out->buffer->SetPriority(0);
    out->SetData(data, size);
}

// Reads the whole stream from its start as shader tokens, e.g. 1024 bytes give 256 tokens, while
// 1023 bytes are rejected. A size of -1 means the stream could not report one. Every failure is
// fatal; the shader is added to `vertexShaders`.
void L3DDevice::CreateVShader(dbtl::rcptr<L3DVShader>& out, dbtl::DData& stream)
{
    if (!stream.Seek(0, dbtl::DData::kBegin))
        lErrFatal("ファイル \"%s\" の位置を設定できませんでした。", stream.GetName());
    const std::int64_t size = stream.GetSize();
    if (size == -1)
        lErrFatal("ファイル \"%s\" のサイズを取得できませんでした。", stream.GetName());
    // Only whole tokens of a plausible shader are read.
    if (size <= 0 || size % kTokenBytes != 0 || size > kMaxShaderBytes)
        lErrFatal("[L3DDevice::CreateVShader] 頂点シェーダを作成できませんでした(%s)", stream.GetName());

    std::vector<std::uint32_t> tokens(static_cast<std::size_t>(size / kTokenBytes));
    lfmReadData(tokens.data(), size, stream);
    IDirect3DVertexShader9* shader = nullptr;
    if (FAILED(device->CreateVertexShader(tokens.data(), &shader, static_cast<std::size_t>(size))))
        lErrFatal("[L3DDevice::CreateVShader] 頂点シェーダを作成できませんでした(%s)", stream.GetName());
    out.Create();
    out->device = this;
    out->shader = shader;
    l3dListAdd(vertexShaders, out.Get());
}
