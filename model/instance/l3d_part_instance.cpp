/*
 * Builds and tears down the per-object state of one model part. _Create resolves the part data and
 * compiles its runtime groups if none exist yet. It then allocates identity matrices, private
 * vertex copies with optional device buffers, bone records and morph maps over those copies.
 * Finally _CreateMats binds materials, restarts the motion state and attaches collision spheres.
 * The order matters: morph maps are built over the vertex copies, so _CreateMatGroups must run
 * first. Lookups by material name and by bone end in a fatal error when nothing matches.
 */
#include "model/instance/l3d_part_instance.h"

#include "base/dbtl/dstring.h"
#include "base/kov/kovrunending.h"
#include "base/lerr/lerr.h"
#include "model/anim/l3d_part_bones.h"
#include "model/anim/l3d_part_mmaps.h"
#include "model/instance/l3d_object_instance.h"
#include "render/device/l3dbuffer.h"
#include "render/device/l3ddevice.h"
#include "render/renderer/l3d_renderer.h"

#include <cstring>
#include <vector>

namespace {

// Yields empty text for a group without runtime or material data, so name comparisons never touch
// a null pointer.
const char* MaterialName(const L3D_PARTINST_MAT& mat)
{
    return mat.group && mat.group->matGroup ? mat.group->matGroup->materialName : "";
}

// Searches the bone tree depth-first in pre-order: a record is tested before its children, and its
// children before its later siblings. A match shares ownership of its level's array through a
// byte-offset copy; an empty pointer means not found.
dbtl::rcptr<L3D_PARTINST_BONE> FindBone(const dbtl::rcptr<L3D_PARTINST_BONE>& records, std::uint32_t count,
                                        const L3D_PARTDATA_BONE* bone)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        if (records[i].bone.Get() == bone)
            return records.CopyOffset(static_cast<std::ptrdiff_t>(i * sizeof(L3D_PARTINST_BONE)));
        dbtl::rcptr<L3D_PARTINST_BONE> found = FindBone(records[i].children, records[i].childCount, bone);
        if (found)
            return found;
    }
    return {};
}

} // namespace

void L3DPartInstance::_Create(const dbtl::rcptr<L3DObjectInstance>& ownerRef, const L3DPartData* part)
{
    owner = ownerRef;
    data = owner->data->GetValidPartData(part);
    // Part data with material groups but no runtime groups is compiled here, so every later step
    // can read runtimeGroups.
    if (data->matGroupCount != 0 && data->runtimeGroupCount == 0)
        data->CompileRuntime();
    // One matrix per bone-table entry plus one; a table of 3 entries gives 4 matrices, all
    // starting as identity.
    matrixCount = data->boneTableCount + 1;
    matrices.Alloc(matrixCount);
    for (std::uint32_t i = 0; i < matrixCount; ++i)
        matrices[i] = kLMatIdentity;
    _CreateMatGroups();
    bones = l3dCreateBoneRecords(*data, data->bones, data->boneCount);
    boneCount = data->boneCount;

    // The spans point at the vertex copies just made, so morph maps write into this instance's
    // vertices rather than the shared part data.
    std::vector<L3D_VERTEX_SPAN> spans(matGroupCount);
    for (std::uint32_t i = 0; i < matGroupCount; ++i)
        spans[i] = L3D_VERTEX_SPAN{matGroups[i].vertices.Get(), matGroups[i].vertexCount};
    morphMaps = l3dCreateMorphMaps(*data, spans.data(), matGroupCount);
    morphMapCount = data->morphMapCount;
    _CreateMats();
}

void L3DPartInstance::_CreateMatGroups()
{
    matGroupCount = data->runtimeGroupCount;
    matGroups.Alloc(matGroupCount);
    L3DDevice* device = owner->renderer ? owner->renderer->device.Get() : nullptr;
    // Buffers are made only when the owner has a renderer whose device reports vertex-shader
    // capability; otherwise both buffer pointers stay empty.
    const bool buffers = device && (device->capabilities & L3D_DEVCAPS_VERTEXSHADER);
    for (std::uint32_t i = 0; i < matGroupCount; ++i) {
        L3D_PARTINST_MAT& mat = matGroups[i];
        const L3D_PARTDATA_RUNTIMEGROUP& group = data->runtimeGroups[i];
        mat.flags = 0;
        // Shares ownership of the part data's runtime group array at this group's byte offset.
        mat.group = data->runtimeGroups.CopyOffset(static_cast<std::ptrdiff_t>(i * sizeof(L3D_PARTDATA_RUNTIMEGROUP)));
        mat.vertexCount = group.vertexCount;
        mat.maxBlend = group.maxBlend;
        // A group with no vertices gets neither a copy nor device buffers.
        if (group.vertexCount != 0) {
            mat.vertices.Alloc(group.vertexCount);
            std::memcpy(mat.vertices.Get(), group.vertices.Get(), group.vertexCount * sizeof(L3D_RENDERER_VERTEX));
        }
        if (buffers && group.vertexCount != 0) {
            device->CreateVBuffer(mat.vertexBuffer, mat.vertices.Get(),
                                  group.vertexCount * static_cast<std::uint32_t>(sizeof(L3D_RENDERER_VERTEX)));
            device->CreateIBuffer(mat.indexBuffer, group.indexData.Get(), group.indexSize);
        }
    }
}

void L3DPartInstance::_CreateMats()
{
    const char* partName = data->name.Text();
    for (std::uint32_t i = 0; i < matGroupCount; ++i) {
        // Each group may load its textures, a stage's a dozen large ones:
        // the run's end leaves before the next, as a stopped decode leaves.
        if (kovRunEnding())
            lErrThrow();
        L3D_PARTINST_MAT& mat = matGroups[i];
        const L3D_PARTDATA_MATGROUP* source = mat.group->matGroup;
        const char* textureName = source ? source->textureName : "";
        const char* materialName = MaterialName(mat);
        // Material creation tries the part's shader options first, then the model's. Only when
        // both fail does the group fall back to the renderer's default material (if there is a
        // renderer), and the texture callback, if set, is asked to fill slot 0 from the group's
        // texture name.
        if (!mat.material.Create(data->shaderOpts, owner->context, textureName, partName, materialName) &&
            !mat.material.Create(owner->data->shaderOpts, owner->context, textureName, partName, materialName)) {
            if (owner->renderer)
                mat.material.CreateDefault(*owner->renderer);
            if (owner->context.textureCallback)
                owner->context.textureCallback(mat.material.textures[0], owner->context, textureName, 1);
        }
        // active starts as the group's own material; baseTexture keeps its first texture for
        // drawing even after an override replaces active.
        mat.active = &mat.material;
        mat.baseTexture = mat.material.textures[0];
    }
    // Once materials are bound, the part's motion state restarts over the matrices and bone
    // records. Spheres are then attached to the part itself (null bone) and to every bone record,
    // recursively.
    l3dInitMotion(motion, matrices.Get(), 0, kL3dNoPivot, bones.Get(), boneCount);
    _AttachSpheres(motion, nullptr);
    _AttachSphereTree(bones.Get(), boneCount);
}

void L3DPartInstance::_AttachSphereTree(L3D_PARTINST_BONE* records, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        _AttachSpheres(records[i].motion, records[i].bone.Get());
        _AttachSphereTree(records[i].children.Get(), records[i].childCount);
    }
}

void L3DPartInstance::_AttachSpheres(L3D_PARTINST_MOTION& state, const L3D_PARTDATA_BONE* bone)
{
    // Gathers, from each owner collision group flagged as on bones, the spheres whose part is this
    // part's data and whose bone is bone. A null bone matches spheres stored without a bone. The
    // result replaces the state's previous sphere list.
    std::vector<L3D_COLLINST_SPHERE*> found;
    auto& groups = owner->collGroups;
    for (auto at = groups.GetHeadPosition(); at != groups.GetEndPosition(); at = groups.GetNextPosition(at)) {
        L3DCollGroupInstance& group = *groups.GetAt(at);
        if (!(group.data->flags & L3D_COLLGROUP_ON_BONES))
            continue;
        for (std::uint32_t i = 0; i < group.sphereCount; ++i) {
            const L3D_COLLDATA_SPHERE& sphere = *group.spheres[i].sphere;
            if (sphere.part.Get() == data.Get() && sphere.bone.Get() == bone)
                found.push_back(&group.spheres[i]);
        }
    }
    state.sphereCount = static_cast<std::uint32_t>(found.size());
    state.spheres.Alloc(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        state.spheres[i] = found[i];
}

void L3DPartInstance::_Release()
{
    // The motion's sphere list and pointers are cleared before the arrays they point into are
    // released. The counts are zeroed too, so loops over the released arrays run no iterations.
    motion.spheres.Release();
    motion.sphereCount = 0;
    motion.motion = nullptr;
    motion.matrix = nullptr;
    matrices.Release();
    morphMaps.Release();
    bones.Release();
    matGroups.Release();
    data.Release();
    owner.Release();
    matrixCount = 0;
    morphMapCount = 0;
    boneCount = 0;
    matGroupCount = 0;
}

dbtl::rcptr<L3D_PARTINST_MAT> L3DPartInstance::GetMat(const char* name) const
{
    for (std::uint32_t i = 0; i < matGroupCount; ++i) {
        // The search is case-insensitive and the first match wins. A null name compares as empty
        // text, so it matches groups without material data.
        if (dbtl::DString::CompareNoCase(MaterialName(matGroups[i]), name ? name : "") == 0)
            return matGroups.CopyOffset(static_cast<std::ptrdiff_t>(i * sizeof(L3D_PARTINST_MAT)));
    }
    // Reaching here is fatal: no group carries the requested material name.
    lErrFatal("[L3DPartInstance::GetMat] 指定されたマテリアルは見つかりません(%s)", name ? name : "");
}

dbtl::rcptr<L3D_PARTINST_BONE> L3DPartInstance::GetBone(const L3D_PARTDATA_BONE* bone) const
{
    dbtl::rcptr<L3D_PARTINST_BONE> found = FindBone(bones, boneCount, bone);
    if (!found)
        lErrFatal("[L3DPartInstance::GetBone] 指定されたボーンは見つかりません");
    return found;
}

dbtl::rcptr<L3D_PARTINST_MMAP> L3DPartInstance::GetMMap(const dbtl::rcptr<L3D_PARTDATA_MAP>& map) const
{
    // The morph-map lookup goes entirely through l3dFindMorphMap over this instance's maps.
    return l3dFindMorphMap(morphMaps, morphMapCount, map);
}
