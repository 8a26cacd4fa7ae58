// Graphics device: the calls that clear, validate and draw, and the checks of their vertex and index ranges.

#include <algorithm>
#include <vector>

#include "platform/d3d/device9.h"
#include "platform/d3d/vertex_format.h"

namespace {

constexpr uint32_t kClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

bool isPrimitiveType(D3DPRIMITIVETYPE type) { return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN; }

// Indices that `primitiveCount` (at least 1) primitives of `type` take.
uint64_t indexCountFor(D3DPRIMITIVETYPE type, uint32_t primitiveCount)
{
    const uint64_t n = primitiveCount;
    switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    default: return n + 2;
    }
}

// True when every index of `bounds` lies in [first, first + count).
bool boundsInRange(const d3d9::IndexBounds& bounds, uint32_t first, uint32_t count)
{
    return bounds.low >= first && bounds.high < uint64_t{first} + count;
}

RECT intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool isEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace

// Runs the checks and the clear through `clear`, then passes the result and the arguments to
// `record`, with flags and colour shown in hex.
HRESULT IDirect3DDevice9::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                                uint32_t stencil)
{
    const HRESULT hr = clear(count, rects, flags, color, z, stencil);
    record(hr, "Clear", count, d3d9::Hex{flags}, d3d9::Hex{color}, z, stencil);
    return hr;
}

HRESULT IDirect3DDevice9::clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                                uint32_t stencil)
{
    // Rejects an empty flag set, any bit outside `kClearFlags`, and a mismatch between `count` and
    // `rects`: three rects with a null pointer fails, and so does a pointer with a count of 0.
    if (flags == 0 || (flags & ~kClearFlags) || (count > 0) != (rects != nullptr)) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_TARGET) && !state_.renderTarget) return D3DERR_INVALIDCALL;
    // A depth or stencil clear needs a bound depth-stencil surface. The stencil test below can
    // dereference `depthStencil` because a stencil flag has already passed this check.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !state_.depthStencil) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && state_.depthStencil->formatInfo().stencilBits == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Written as a negated range test so that a NaN `z` fails too, since every comparison with NaN
    // is false. `z` is checked only when depth or stencil is cleared.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;

    const D3DVIEWPORT9& vp = state_.viewport;
    // The viewport becomes a right- and bottom-exclusive rectangle, so X 100 with Width 200 gives
    // left 100 and right 300.
    const RECT viewport{static_cast<int32_t>(vp.X), static_cast<int32_t>(vp.Y),
                        static_cast<int32_t>(vp.X + vp.Width), static_cast<int32_t>(vp.Y + vp.Height)};
    std::vector<RECT> areas;
    // With no rects, the whole viewport is cleared.
    if (count == 0) {
        areas.push_back(viewport);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            // Each rect is clipped to the viewport. A rect with no overlap comes out inverted or
            // zero-sized, and `isEmpty` drops it.
            const RECT area = intersect(viewport, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
            if (!isEmpty(area)) areas.push_back(area);
        }
    }
    // When every rect fell outside the viewport, the call succeeds without reaching the driver.
    if (areas.empty()) return D3D_OK;
    return driver_->clear(state_, areas, flags, color, z, stencil);
}

bool IDirect3DDevice9::vertexRangeFits(int64_t first, uint32_t count) const
{
    // `first` is a signed base plus a minimum index, so a negative base vertex can make it
    // negative.
    if (first < 0) return false;
    const auto streamFits = [&](uint32_t stream, uint32_t vertexBytes) {
        const d3d9::StreamSource& source = state_.streams[stream];
        // A stream fails if it is unbound, has a zero stride, has a stride smaller than the bytes
        // a vertex reads from it, or is locked. The zero-stride test also guards the division
        // below.
        if (!source.buffer || source.stride == 0 || vertexBytes > source.stride || source.buffer->isLocked()) {
            return false;
        }
        // Counted in vertices: in bytes, the end of a range of up to 2^34
        // vertices of up to 2^32 bytes would not fit in 64 bits.
        const uint64_t length = source.buffer->length();
        const uint64_t end = static_cast<uint64_t>(first) + count;
        // Testing `offset <= length` first keeps the subtraction from wrapping. For example,
        // length 1000, offset 40 and stride 32 give 960 / 32 = 30 whole vertices, so `first +
        // count` may be at most 30.
        return source.offset <= length && end <= (length - source.offset) / source.stride;
    };
    // With no declaration, the FVF describes one vertex layout, read from stream 0 alone.
    if (!state_.vertexDeclaration) {
        const uint32_t vertexBytes = d3d9::fvfVertexSize(state_.fvf);
        return vertexBytes > 0 && streamFits(0, vertexBytes);
    }
    for (const D3DVERTEXELEMENT9& element : state_.vertexDeclaration->elements()) {
        // Every element needs its stream to hold its offset plus its type size within each vertex.
        // Several elements in one stream are each checked, so the furthest-reaching one decides.
        if (!streamFits(element.Stream, element.Offset + d3d9::declarationTypeSize(element.Type))) return false;
    }
    return true;
}

HRESULT IDirect3DDevice9::ValidateDevice(uint32_t* numPasses)
{
    // A null `numPasses` fails before the driver is asked. On success, one pass is reported.
    const HRESULT hr = numPasses ? driver_->validate(state_) : D3DERR_INVALIDCALL;
    record(hr, "ValidateDevice");
    if (SUCCEEDED(hr)) *numPasses = 1;
    return hr;
}

HRESULT IDirect3DDevice9::PrepareStreams()
{
    // The driver gives no result here, so the call always reports success.
    driver_->prepareStreams();
    record(D3D_OK, "PrepareStreams");
    return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex,
                                               uint32_t minVertexIndex, uint32_t numVertices, uint32_t startIndex,
                                               uint32_t primitiveCount)
{
    const HRESULT hr =
        drawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
    record(hr, "DrawIndexedPrimitive", type, baseVertexIndex, minVertexIndex, numVertices, startIndex,
           primitiveCount);
    return hr;
}

HRESULT IDirect3DDevice9::drawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex,
                                               uint32_t minVertexIndex, uint32_t numVertices, uint32_t startIndex,
                                               uint32_t primitiveCount)
{
    // Draws are accepted only between `BeginScene` and `EndScene`, and only for a primitive type
    // in the range `isPrimitiveType` allows.
    if (!state_.inScene || !isPrimitiveType(type)) return D3DERR_INVALIDCALL;
    // Zero primitives succeed without drawing, but only after the scene and type checks have
    // passed.
    if (primitiveCount == 0) return D3D_OK;
    const uint64_t indexCount = indexCountFor(type, primitiveCount);
    const IDirect3DIndexBuffer9* indices = state_.indices;
    // Needs a bound, unlocked index buffer and some vertex layout, either an FVF or a declaration.
    if (!indices || indices->isLocked() || (state_.fvf == 0 && !state_.vertexDeclaration)) return D3DERR_INVALIDCALL;
    // Counts the whole indices in the buffer: a length of 1000 with an index size of 2 gives 500.
    const uint64_t available = indices->length() / indices->indexSize();
    // The sum is widened, so a `startIndex` near `UINT32_MAX` cannot wrap past the check.
    if (uint64_t{startIndex} + indexCount > available) return D3DERR_INVALIDCALL;
    // Every index read must fall inside [minVertexIndex, minVertexIndex + numVertices).
    // `indexCount` fits 32 bits here because it is at most `available`.
    if (!boundsInRange(indices->bounds(startIndex, static_cast<uint32_t>(indexCount)), minVertexIndex, numVertices)) {
        return D3DERR_INVALIDCALL;
    }
    // The vertices actually read start at base plus minimum: base -5 with minimum 5 starts at
    // vertex 0, and base -6 fails.
    if (!vertexRangeFits(int64_t{baseVertexIndex} + minVertexIndex, numVertices)) return D3DERR_INVALIDCALL;

    const d3d9::DrawCall call{type,          primitiveCount, static_cast<uint32_t>(indexCount),
                              baseVertexIndex, minVertexIndex, numVertices,
                              startIndex,    nullptr,        0,
                              nullptr,       D3DFMT_UNKNOWN};
    const HRESULT hr = driver_->draw(state_, call);
    // `constantsSent` runs only after a successful draw.
    if (SUCCEEDED(hr)) state_.constantsSent();
    return hr;
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minVertexIndex,
                                                 uint32_t numVertices, uint32_t primitiveCount,
                                                 const void* indexData, D3DFORMAT indexDataFormat,
                                                 const void* vertexStreamZeroData, uint32_t vertexStreamZeroStride)
{
    const HRESULT hr = drawIndexedPrimitiveUP(type, minVertexIndex, numVertices, primitiveCount, indexData,
                                              indexDataFormat, vertexStreamZeroData, vertexStreamZeroStride);
    record(hr, "DrawIndexedPrimitiveUP", type, minVertexIndex, numVertices, primitiveCount, indexDataFormat,
           vertexStreamZeroStride);
    return hr;
}

HRESULT IDirect3DDevice9::drawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minVertexIndex,
                                                 uint32_t numVertices, uint32_t primitiveCount,
                                                 const void* indexData, D3DFORMAT indexDataFormat,
                                                 const void* vertexData, uint32_t vertexStride)
{
    // Vertex and index data come by pointer, so the bound streams and index buffer are not
    // checked. The stride must be nonzero.
    if (!state_.inScene || !isPrimitiveType(type) || !indexData || !vertexData || vertexStride == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Zero primitives give zero indices. Unlike the indexed buffer draw, validation and the
    // unbinding below still run.
    const uint64_t indexCount = primitiveCount > 0 ? indexCountFor(type, primitiveCount) : 0;
    if (indexDataFormat != D3DFMT_INDEX16 && indexDataFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    if (state_.vertexDeclaration) {
        for (const D3DVERTEXELEMENT9& element : state_.vertexDeclaration->elements()) {
            // With a declaration, every element must read from stream 0 and end within one stride.
            if (element.Stream != 0 || element.Offset + d3d9::declarationTypeSize(element.Type) > vertexStride) {
                return D3DERR_INVALIDCALL;
            }
        }
    } else {
        const uint32_t vertexBytes = d3d9::fvfVertexSize(state_.fvf);
        if (vertexBytes == 0 || vertexBytes > vertexStride) return D3DERR_INVALIDCALL;
    }
    // Three times a large primitive count can pass `UINT32_MAX`, for example 3 × 2^31. Such counts
    // are rejected before the 32-bit cast below and before the bounds scan.
    if (indexCount > UINT32_MAX ||
        (indexCount > 0 &&
         !boundsInRange(d3d9::indexBounds(indexData, indexDataFormat, indexCount), minVertexIndex, numVertices))) {
        return D3DERR_INVALIDCALL;
    }

    HRESULT hr = D3D_OK;
    // The driver is called only for a nonzero primitive count. The unbinding that follows runs
    // whether or not the draw succeeds.
    if (primitiveCount > 0) {
        const d3d9::DrawCall call{type,       primitiveCount, static_cast<uint32_t>(indexCount),
                                  0,          minVertexIndex, numVertices,
                                  0,          vertexData,     vertexStride,
                                  indexData,  indexDataFormat};
        hr = driver_->draw(state_, call);
        if (SUCCEEDED(hr)) state_.constantsSent();
    }
    // A user-pointer draw leaves stream 0 and the indices unbound.
    IDirect3DVertexBuffer9* stream = state_.streams[0].buffer;
    // The slot is cleared before the old buffer is dropped, the same order that `bind` keeps.
    state_.streams[0] = d3d9::StreamSource{nullptr, 0, 0};
    if (stream) stream->drop();
    IDirect3DIndexBuffer9* indices = state_.indices;
    state_.indices = nullptr;
    if (indices) indices->drop();
    // Both groups are touched even when stream 0 and the indices were already unbound.
    state_.touch(d3d9::StateGroup::Streams);
    state_.touch(d3d9::StateGroup::Indices);
    return hr;
}
