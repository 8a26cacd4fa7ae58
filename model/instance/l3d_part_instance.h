#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_anim_morph.h"
#include "model/anim/l3d_part_motion.h"
#include "model/data/l3d_partdata.h"
#include "render/renderer/l3d_renderer_part.h"

#include <cstdint>

class L3DObjectInstance;
class L3DVBuffer;
class L3DIBuffer;

// Material-group flags of a part instance. Bits 0 and 4 are the ones the
// renderer reads (L3D_MATGROUP_DRAW_COPY, L3D_MATGROUP_WRAP).
constexpr std::uint32_t L3D_PARTMAT_CHANGED = 0x01;      // draw from the copy this frame
constexpr std::uint32_t L3D_PARTMAT_REFILL = 0x02;       // the buffer waits for the copy
constexpr std::uint32_t L3D_PARTMAT_MORPHED = 0x04;      // positions and normals moved
constexpr std::uint32_t L3D_PARTMAT_UV_CHANGED = 0x08;   // texture coordinates moved
constexpr std::uint32_t L3D_PARTMAT_TEXANIMATED = 0x10;  // a texture animation ran this frame

// One material group of a part instance: a private copy of the group's
// vertices (morphs and texture events change only it), the buffers made
// from it, its own material and the one drawn.
struct L3D_PARTINST_MAT {
    std::uint32_t flags = 0;
    dbtl::rcptr<L3D_PARTDATA_RUNTIMEGROUP> group;
    dbtl::rcptr<L3D_RENDERER_VERTEX> vertices;
    std::uint32_t vertexCount = 0;
    std::uint32_t maxBlend = 0;
    dbtl::rcptr<L3DVBuffer> vertexBuffer; // only with hardware vertex shaders
    dbtl::rcptr<L3DIBuffer> indexBuffer;
    L3D_ANIMINST_MAT material;
    L3D_ANIMINST_MAT* active = nullptr; // `material` or an animation's override
    dbtl::rcptr<L3DTexture> baseTexture;
};

// One part of a model placed in one object instance: everything of the part
// that changes per object (vertex copies, materials, the bone tree with its
// motion states, morph maps, world matrices).
class L3DPartInstance : public dbtl::DObject, public L3DRendererPart {
public:
    ~L3DPartInstance() override { _Release(); }

    // Builds the instance of `part` (a part of the owner's model; fatal
    // otherwise) for `owner`, held without counting.
    void _Create(const dbtl::rcptr<L3DObjectInstance>& owner, const L3DPartData* part);
    // Binds every group's material again (part options, then the model's,
    // else the renderer's default with the group's texture) and restarts
    // every motion state with its following spheres.
    void _CreateMats();
    void _Release();

    dbtl::rcptr<L3DPartData> GetData() const { return data; }
    // The group whose material has this name (no case); fatal for none.
    dbtl::rcptr<L3D_PARTINST_MAT> GetMat(const char* name) const;
    // The record of a bone of the part, searched in pre-order; fatal for
    // none.
    dbtl::rcptr<L3D_PARTINST_BONE> GetBone(const L3D_PARTDATA_BONE* bone) const;
    // The instance of a morph map of the part; fatal for none.
    dbtl::rcptr<L3D_PARTINST_MMAP> GetMMap(const dbtl::rcptr<L3D_PARTDATA_MAP>& map) const;

    // One frame of the part and its bones under a parent.
    void ForwardFrame(const LMat& parentWorld, const L3D_PLACEMENT& parentPlacement);
    // Refills the buffers whose copies stopped changing.
    void UpdateVBuffers();
    // Undoes morphs (and, for an animation that asks it, texture-coordinate
    // changes); puts the owner's collision groups back to their defaults.
    void _ResetVertices();
    // The texture coordinates of the part data back in every changed group.
    void _RestoreUV();

    // What the renderer reads.
    bool _IsHidden() const override;
    const char* _GetName() const override;
    const LMat* _GetMatrices(std::uint32_t& count) const override;
    std::uint32_t _GetMatGroupCount() const override { return matGroupCount; }
    void _FillMatGroup(std::uint32_t index, L3D_RENDERER_MATGROUP& out) const override;

    dbtl::rcptr<L3DObjectInstance> owner; // not counted
    dbtl::rcptr<L3DPartData> data;
    std::uint32_t matGroupCount = 0;
    dbtl::rcptr<L3D_PARTINST_MAT> matGroups;
    std::uint32_t boneCount = 0; // top level
    dbtl::rcptr<L3D_PARTINST_BONE> bones;
    std::uint32_t morphMapCount = 0;
    dbtl::rcptr<L3D_PARTINST_MMAP> morphMaps;
    std::uint32_t matrixCount = 0; // bones + 1
    dbtl::rcptr<LMat> matrices;
    L3D_PARTINST_MOTION motion;

private:
    void _CreateMatGroups();
    void _AttachSpheres(L3D_PARTINST_MOTION& state, const L3D_PARTDATA_BONE* bone);
    void _AttachSphereTree(L3D_PARTINST_BONE* records, std::uint32_t count);
};
