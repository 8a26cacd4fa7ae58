#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/d3d/device_state.h"
#include "platform/d3d/gl/gl_vertex_layout.h"

namespace d3d9 {

// Where a vertex stream reads from: an OpenGL buffer, a byte offset, a stride.
struct GlStreamBinding {
    GLuint buffer;
    uint32_t offset;
    uint32_t stride;
    friend bool operator==(const GlStreamBinding&, const GlStreamBinding&) = default;
};
using GlStreamBindings = std::array<GlStreamBinding, kMaxStreams>;

// The vertex array objects of a context, one for each vertex layout and
// binding of the streams it reads that draws have used: a draw that repeats
// a pairing binds one object instead of giving every attribute again. The
// number of arrays is bounded: past kMaxArrays they are all made anew.
class GlVertexArrays {
public:
    static constexpr size_t kMaxArrays = 1024;

    // Binds the array of `layout` over `streams` with `elementBuffer` as its
    // index buffer, made on first use. The layout must stay alive until
    // forgetLayout.
    void bind(const GlVertexLayout& layout, const GlStreamBindings& streams, GLuint elementBuffer);
    // A buffer or a layout goes: the arrays that read it go too.
    void forgetBuffer(GLuint buffer);
    void forgetLayout(const GlVertexLayout& layout);
    void release();

private:
    struct Key {
        const GlVertexLayout* layout;
        // Only the streams the layout reads; the others are zero.
        GlStreamBindings streams;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Array {
        GLuint name;
        GLuint elementBuffer;
    };
    using Arrays = std::unordered_map<Key, Array, KeyHash>;

    void eraseWhere(bool (*matches)(const Key&, const void*), const void* what);

    Arrays arrays_;
    // The array bound now, or none.
    Array* bound_ = nullptr;
    Key boundKey_{};
};

}  // namespace d3d9
