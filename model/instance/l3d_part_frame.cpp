// A part instance's frame: its matrices, vertex buffers and what the renderer asks of it.
#include "base/dbtl/dobject.h"
#include "model/anim/l3d_anim_instance.h"
#include "model/instance/l3d_object_instance.h"
#include "model/instance/l3d_part_instance.h"
#include "render/device/l3dbuffer.h"

namespace {

// The three marks a morph leaves on a group it touched: draw from the copy this frame, refill the
// buffer later, and remember that positions and normals moved so _ResetVertices can put them back.
constexpr std::uint32_t kMorphMarks = L3D_PARTMAT_CHANGED | L3D_PARTMAT_REFILL | L3D_PARTMAT_MORPHED;
// Animation flag: leaving the animation restores texture coordinates.
constexpr std::uint32_t kAnimRestoresUV = 0x1;

// Copies only u and v of each vertex from the part data's runtime group into the instance copy,
// leaving positions and normals. It then clears UV_CHANGED and sets REFILL, so UpdateVBuffers
// uploads the restored copy on a frame when the group is not marked CHANGED.
void RestoreUV(L3D_PARTINST_MAT& mat)
{
    const L3D_RENDERER_VERTEX* source = mat.group->vertices.Get();
    for (std::uint32_t i = 0; i < mat.vertexCount; ++i) {
        mat.vertices[i].u = source[i].u;
        mat.vertices[i].v = source[i].v;
    }
    mat.flags = (mat.flags & ~L3D_PARTMAT_UV_CHANGED) | L3D_PARTMAT_REFILL;
}

} // namespace

void L3DPartInstance::ForwardFrame(const LMat& parentWorld, const L3D_PLACEMENT& parentPlacement)
{
    // CHANGED and TEXANIMATED describe only the current frame, so they are cleared on every group
    // before the motion step can set them again; REFILL, MORPHED and UV_CHANGED carry over between
    // frames.
    for (std::uint32_t i = 0; i < matGroupCount; ++i)
        matGroups[i].flags &= ~(L3D_PARTMAT_CHANGED | L3D_PARTMAT_TEXANIMATED);
    // The motion step runs for the part and its bone records under the parent. When it returns
    // true and a motion is bound, each group the motion lists as affected gets all three morph
    // marks.
    const bool morphed = l3dMotionForward(motion, 1, parentWorld, parentPlacement, bones.Get(), boneCount, true);
    if (morphed && motion.motion) {
        for (L3D_PARTINST_MAT* mat : motion.motion->affected)
            mat->flags |= kMorphMarks;
    }
}

void L3DPartInstance::UpdateVBuffers()
{
    for (std::uint32_t i = 0; i < matGroupCount; ++i) {
        L3D_PARTINST_MAT& mat = matGroups[i];
        // A group is uploaded only when it waits for a refill and was not changed this frame.
        // While a group keeps morphing it keeps REFILL and is skipped; the upload happens on the
        // first frame it stands still. Example: REFILL|CHANGED is skipped, REFILL alone is
        // uploaded.
        if ((mat.flags & L3D_PARTMAT_CHANGED) || !(mat.flags & L3D_PARTMAT_REFILL))
            continue;
        if (mat.vertexBuffer)
            mat.vertexBuffer->SetData(mat.vertices.Get(),
                                      mat.vertexCount * static_cast<std::uint32_t>(sizeof(L3D_RENDERER_VERTEX)));
        // REFILL is cleared even when the group has no vertex buffer, so the flag does not linger
        // on groups made without device buffers.
        mat.flags &= ~L3D_PARTMAT_REFILL;
    }
}

void L3DPartInstance::_ResetVertices()
{
    for (std::uint32_t i = 0; i < matGroupCount; ++i) {
        L3D_PARTINST_MAT& mat = matGroups[i];
        // Only groups marked MORPHED get positions and normals back from the part data; their
        // texture coordinates are left to the UV step below.
        if (!(mat.flags & L3D_PARTMAT_MORPHED))
            continue;
        const L3D_RENDERER_VERTEX* source = mat.group->vertices.Get();
        for (std::uint32_t v = 0; v < mat.vertexCount; ++v) {
            mat.vertices[v].position = source[v].position;
            mat.vertices[v].normal = source[v].normal;
        }
        mat.flags = (mat.flags & ~L3D_PARTMAT_MORPHED) | L3D_PARTMAT_REFILL;
    }
    if (owner)
        owner->_ResetCollGroups();
    // Texture coordinates are restored only when a motion is bound and its animation's data
    // carries the kAnimRestoresUV bit; otherwise changed coordinates stay as they are.
    const L3DAnimInstance* anim = motion.motion ? motion.motion->animation : nullptr;
    if (anim && anim->data && (anim->data->flags & kAnimRestoresUV))
        _RestoreUV();
}

void L3DPartInstance::_RestoreUV()
{
    for (std::uint32_t i = 0; i < matGroupCount; ++i) {
        if (matGroups[i].flags & L3D_PARTMAT_UV_CHANGED)
            RestoreUV(matGroups[i]);
    }
}

bool L3DPartInstance::_IsHidden() const
{
    return (motion.keyFlags & L3D_ANIMKEY_HIDDEN) != 0;
}

const char* L3DPartInstance::_GetName() const
{
    return data ? data->name.Text() : "";
}

const LMat* L3DPartInstance::_GetMatrices(std::uint32_t& count) const
{
    count = matrixCount;
    return matrices.Get();
}

// The renderer's description of one group combines two sources. Index data, primitive counts and
// palette come from the shared runtime group; flags, vertices, buffers and materials come from
// this instance. index must be below _GetMatGroupCount().
void L3DPartInstance::_FillMatGroup(std::uint32_t index, L3D_RENDERER_MATGROUP& out) const
{
    const L3D_PARTINST_MAT& mat = matGroups[index];
    const L3D_PARTDATA_RUNTIMEGROUP& group = *mat.group;
    out.flags = mat.flags;
    out.primitiveType = group.primitiveType;
    out.primitiveCount = group.primitiveCount;
    out.indices = reinterpret_cast<const std::uint16_t*>(group.indexData.Get());
    out.vertexBuffer = mat.vertexBuffer.Get();
    out.indexBuffer = mat.indexBuffer.Get();
    out.vertices = mat.vertices.Get();
    out.vertexCount = mat.vertexCount;
    out.weights = mat.maxBlend;
    out.paletteCount = group.paletteCount;
    out.palette = group.palette.Get();
    // A group with no material-group data is centred at the origin.
    out.centre = group.matGroup ? group.matGroup->pivot : LVec3{0.0f, 0.0f, 0.0f};
    out.texture = mat.baseTexture.Get();
    // The second texture follows the active material, which may be an animation's override. The
    // first texture is always the base texture saved when the material was bound.
    out.texture2 = mat.active ? mat.active->textures[1].Get() : nullptr;
    out.material = mat.active;
}
