#pragma once

#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "render/device/l3dtexture_budget.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_renderer_shaderopt.h"
#include "render/renderer/l3d_renderer_vertex.h"

#include <cstdint>

// What the renderer reads of a model's parts. The part instances live in the
// model library above the renderer; they implement L3DRendererPart and fill
// an L3D_RENDERER_MATGROUP for each of their material groups when asked.

class L3DRenderer;
class L3DTexture;
class L3DVBuffer;
class L3DIBuffer;
struct L3D_RENDERER_NNID;
struct L3D_OBJINST_LOADCONTEXT;

// Finds the texture `name` (a name of the model's data, at most 263
// characters) for a model being built; `mipmap` asks for mipmaps. A texture
// it cannot find leaves `out` empty.
using L3DTextureCallback = void (*)(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT& context,
                                    const char* name, std::uint32_t mipmap);

// What the caller hands to the building of a model instance, and what the
// instance keeps for its copies: how textures are found, the NNID of the
// model's directory and what its textures may cost.
struct L3D_OBJINST_LOADCONTEXT {
    L3DTextureCallback textureCallback = nullptr;
    L3D_RENDERER_NNID* nnid = nullptr;
    // The renderer the callback takes textures from (the NNID's registry).
    L3DRenderer* renderer = nullptr;
    // The texel bytes the textures made for the instance may take.
    std::uint64_t textureBudget = L3D_MODEL_TEXTURE_BUDGET;
};

// The material of a material group: its shader option and three textures:
// 0 the material's own, 1 and 2 those the option names.
struct L3D_ANIMINST_MAT {
    // Binds the first option of `options` whose part filter is empty or
    // `partName` and whose material filter is empty or `materialName`
    // (ASCII letters without regard to case) and loads its textures through
    // the context's callback: texture 0 `textureName` with mipmaps, the
    // option's textures without. False, changing nothing, when no option
    // matches; an option of an unknown kind is fatal.
    bool Create(dbtl::DList<L3D_RENDERER_SHADEROPT>& options, const L3D_OBJINST_LOADCONTEXT& context,
                const char* textureName, const char* partName, const char* materialName);
    // The renderer's default "normal" option, not counted, and no textures.
    void CreateDefault(L3DRenderer& renderer);

    dbtl::rcptr<L3D_RENDERER_SHADEROPT> option;
    dbtl::rcptr<L3DTexture> textures[3];
};

// Material-group flags that the renderer reads.
// Draw from the group's own vertex copy, not its buffers (the vertices
// changed in this frame).
constexpr std::uint32_t L3D_MATGROUP_DRAW_COPY = 0x01;
// Wrap texture coordinates on unit 0.
constexpr std::uint32_t L3D_MATGROUP_WRAP = 0x10;

// One material group as the renderer draws it. Every pointer belongs to the
// part and stays valid until the frame's alpha queue has been drawn.
// `indices` holds the indices of `primitiveCount` primitives, each naming a
// vertex below `vertexCount`; palette entries name matrices of the part.
struct L3D_RENDERER_MATGROUP {
    std::uint32_t flags = 0;
    std::uint32_t primitiveType = 0; // D3DPRIMITIVETYPE
    std::uint32_t primitiveCount = 0;
    const std::uint16_t* indices = nullptr;
    // Either may be null; the group is then drawn from its vertex copy.
    L3DVBuffer* vertexBuffer = nullptr;
    L3DIBuffer* indexBuffer = nullptr;
    const L3D_RENDERER_VERTEX* vertices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint32_t weights = 0; // blend weights per vertex, 0 to 4
    std::uint32_t paletteCount = 0;
    const std::uint32_t* palette = nullptr; // matrix index of each entry
    LVec3 centre{};                         // part space; orders blended groups
    L3DTexture* texture = nullptr;          // unit 0
    L3DTexture* texture2 = nullptr;         // unit 1 of highlight and furlight
    const L3D_ANIMINST_MAT* material = nullptr;
};

// A part instance as the renderer draws it.
class L3DRendererPart {
public:
    // Nothing of a hidden part is drawn or queued.
    virtual bool _IsHidden() const = 0;
    // For messages.
    virtual const char* _GetName() const = 0;
    // Entry 0 is the part's own world matrix, then one per bone; valid for
    // the current frame. At least one.
    virtual const LMat* _GetMatrices(std::uint32_t& count) const = 0;
    virtual std::uint32_t _GetMatGroupCount() const = 0;
    virtual void _FillMatGroup(std::uint32_t index, L3D_RENDERER_MATGROUP& out) const = 0;

protected:
    ~L3DRendererPart() = default;
};
