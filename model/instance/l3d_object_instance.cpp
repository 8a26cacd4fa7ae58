/*
 * Builds an object instance from its model data, tears it down, and looks up its parts, materials,
 * event sources and animations. Create takes the renderer's effect data, clears the animation,
 * makes collision groups, parts and part groups, gathers the spheres not on bones, loads the
 * resident events, and runs a first frame with sounds held back. _Release lets effects and sounds
 * drop the instance before its placements go, then removes it from the renderer.
 */
#include "model/instance/l3d_object_instance.h"

#include "base/dbtl/dstring.h"
#include "base/lerr/lerr.h"
#include "model/effect/l3d_effect_manager.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <cstring>

namespace {

template <class T, class Each>
void ForEach(dbtl::DList<T>& list, Each&& each)
{
    for (auto at = list.GetHeadPosition(); at != list.GetEndPosition(); at = list.GetNextPosition(at))
        each(list.GetAt(at));
}

} // namespace

void L3DObjectInstance::Create(L3DRenderer& owner, const dbtl::rcptr<L3DObjectData>& model,
                               const L3D_OBJINST_LOADCONTEXT& loadContext)
{
    renderer = &owner;
    data = model;
    context = loadContext;
    // Spending starts at zero against the context's limit; the scope charges it for textures made
    // during Create.
    textureBudget = L3DTextureBudget{context.textureBudget, 0};
    const L3DTextureBudgetScope charged(owner.device.Get(), textureBudget);
    const LVec3 zero{0.0f, 0.0f, 0.0f};
    const LVec3 one{1.0f, 1.0f, 1.0f};
    const LQuat identity{0.0f, 0.0f, 0.0f, 1.0f};
    placement = L3D_PLACEMENT{zero, zero, zero, identity, identity, one, one};
    // Effects come from the renderer's first effect data, plus the data loaded under the context's
    // NNID when it has one.
    if (L3DEffectManager* effects = l3dGetEffectManager(owner)) {
        sharedEffects = effects->GetHeadData();
        if (context.nnid)
            ownEffects = effects->GetData(context.nnid);
    }
    flags = 0;
    // This first SetAnim resets collision groups, events and keys; it runs again below once parts
    // and groups exist, so they get their rest materials and poses.
    SetAnim({}, true);

    // An uncounted reference, given to groups and parts as their owner so they do not keep the
    // instance alive.
    const dbtl::rcptr<L3DObjectInstance> self = dbtl::rcptr<L3DObjectInstance>::Unowned(this);
    collGroups.RemoveAll();
    ForEach(data->collGroups, [&](const dbtl::rcptr<L3DCollGroupData>& groupData) {
        dbtl::rcptr<L3DCollGroupInstance> group;
        group.Create();
        group->Create(self, groupData);
        collGroups.AddTail(group);
    });
    _CreateParts();
    partGroups.RemoveAll();
    ForEach(data->partGroups, [&](const dbtl::rcptr<L3DPartGroupData>& groupData) {
        dbtl::rcptr<L3DPartGroupInstance> group;
        group.Create();
        group->_Create(*this, groupData);
        partGroups.AddTail(group);
    });
    // Fixed spheres can only be gathered once the collision groups exist.
    _CreateFixedSpheres();
    l3dCreateEvents(*this, residentEvents, data->events, nullptr);
    SetAnim({}, true);

    // The first frame runs with CREATING set, so sound events stay silent while other resident
    // frame-0 events apply.
    flags |= L3D_OBJINST_CREATING;
    ResetAnimFrame();
    ForwardAnimFrame();
    flags &= ~L3D_OBJINST_CREATING;
}

void L3DObjectInstance::_CreateParts()
{
    const dbtl::rcptr<L3DObjectInstance> self = dbtl::rcptr<L3DObjectInstance>::Unowned(this);
    parts.RemoveAll();
    partTable.clear();
    ForEach(data->parts, [&](const dbtl::rcptr<L3DPartData>& partData) {
        dbtl::rcptr<L3DPartInstance> part;
        part.Create();
        part->_Create(self, partData.Get());
        parts.AddTail(part);
        partTable.push_back(part.Get());
    });
}

// Two passes: count the spheres of groups not on bones, allocate that many pointers, then fill
// them in group order with pointers into each group's own sphere array.
void L3DObjectInstance::_CreateFixedSpheres()
{
    std::uint32_t total = 0;
    ForEach(collGroups, [&](const dbtl::rcptr<L3DCollGroupInstance>& group) {
        if (!(group->data->flags & L3D_COLLGROUP_ON_BONES))
            total += group->sphereCount;
    });
    fixedSphereCount = 0;
    fixedSpheres.Alloc(total);
    ForEach(collGroups, [&](const dbtl::rcptr<L3DCollGroupInstance>& group) {
        if (group->data->flags & L3D_COLLGROUP_ON_BONES)
            return;
        for (std::uint32_t i = 0; i < group->sphereCount; ++i)
            fixedSpheres[fixedSphereCount++] = &group->spheres[i];
    });
}

void L3DObjectInstance::_Release()
{
    // Effects and sounds started by this instance follow placements that are
    // about to go; they let go of them first.
    LSeManager* se = renderer ? l3dGetSeManager(*renderer) : nullptr;
    if (renderer) {
        if (L3DEffectManager* effects = l3dGetEffectManager(*renderer))
            effects->ReleaseKey(this);
        if (se)
            se->ReleaseKey(this);
    }
    anims.RemoveAll();
    partTable.clear();
    parts.RemoveAll();
    partGroups.RemoveAll();
    collGroups.RemoveAll();
    texAnims.clear();
    animEvents = nullptr;
    fixedSpheres.Release();
    fixedSphereCount = 0;
    currentPartGroup.Release();
    residentEvents.events.Release();
    residentEvents.count = 0;
    if (se)
        se->UnloadGroups(seGroups.items.Get(), seGroups.count);
    seGroups.count = 0;
    seGroups.items.Release();
    sharedEffects.Release();
    ownEffects.Release();
    data.Release();
    // The renderer is told last and then forgotten, so a second call neither unloads sound groups
    // nor removes the instance again.
    if (renderer) {
        renderer->_RemoveObjectInstance(this);
        renderer = nullptr;
    }
}

void L3DObjectInstance::SetSeGroups(const dbtl::DArray<LSeGroupHandle>& groups)
{
    lseReplaceGroupLoads(renderer ? l3dGetSeManager(*renderer) : nullptr, seGroups, groups);
}

dbtl::rcptr<L3DPartInstance> L3DObjectInstance::GetPartInstance(const L3DPartData* part) const
{
    auto& list = const_cast<dbtl::DList<L3DPartInstance>&>(parts);
    for (auto at = list.GetHeadPosition(); at != list.GetEndPosition(); at = list.GetNextPosition(at)) {
        dbtl::rcptr<L3DPartInstance> instance = list.GetAt(at);
        if (instance->data.Get() == part)
            return instance;
    }
    lErrFatal("[L3DObjectInstance::GetPartInstance] 指定されたパーツのインスタンスは存在しません");
}

dbtl::rcptr<L3D_PARTINST_MAT> L3DObjectInstance::_GetMat(const char* partName, const char* materialName) const
{
    // An unknown part name gives an empty result; a missing material on a known part is fatal in
    // GetMat.
    const dbtl::rcptr<L3DPartData> part = data->GetPartDataFromName(partName);
    if (!part)
        return {};
    return GetPartInstance(part.Get())->GetMat(materialName);
}

const L3D_PLACEMENT* L3DObjectInstance::_GetEventSource(const char* partName, const char* boneName) const
{
    const dbtl::rcptr<L3DPartData> part = data->GetPartDataFromName(partName);
    if (!part)
        return nullptr;
    const dbtl::rcptr<L3DPartInstance> instance = GetPartInstance(part.Get());
    // A null or empty bone name selects the part's own placement; an unknown part or bone gives
    // null.
    if (!boneName || boneName[0] == '\0')
        return &instance->motion.placement;
    const dbtl::rcptr<L3D_PARTDATA_BONE> bone = part->GetBoneDataFromName(boneName);
    if (!bone)
        return nullptr;
    return &instance->GetBone(bone.Get())->motion.placement;
}

dbtl::rcptr<L3DAnimInstance> L3DObjectInstance::CreateAnim(const char* name)
{
    // A null name is searched as the empty string; lengths must match before the case-free
    // comparison.
    const char* wanted = name ? name : "";
    const std::size_t length = std::strlen(wanted);
    for (auto at = data->anims.GetHeadPosition(); at != data->anims.GetEndPosition();
         at = data->anims.GetNextPosition(at)) {
        const dbtl::rcptr<L3DAnimData> anim = data->anims.GetAt(at);
        if (anim->name.GetLength() == length && dbtl::DString::CompareNoCase(anim->name.Text(), wanted) == 0)
            return CreateAnimFromData(anim);
    }
    lErrFatal("[L3DObjectInstance::CreateAnim] 指定されたアニメーション\"%s\"が見つかりません", wanted);
}

dbtl::rcptr<L3DAnimInstance> L3DObjectInstance::CreateAnimFromData(const dbtl::rcptr<L3DAnimData>& anim)
{
    // One animation instance per animation data: a second request returns the first, so their
    // state is shared.
    for (auto at = anims.GetHeadPosition(); at != anims.GetEndPosition(); at = anims.GetNextPosition(at)) {
        dbtl::rcptr<L3DAnimInstance> existing = anims.GetAt(at);
        if (existing->data == anim)
            return existing;
    }
    dbtl::rcptr<L3DAnimInstance> created;
    created.Create();
    // The new animation's textures are charged to the instance's budget; with no renderer the
    // scope gets a null device.
    const L3DTextureBudgetScope charged(renderer ? renderer->device.Get() : nullptr, textureBudget);
    created->_Create(anim, *this);
    anims.AddTail(created);
    return created;
}

void L3DObjectInstance::_ResetCollGroups()
{
    ForEach(collGroups, [](const dbtl::rcptr<L3DCollGroupInstance>& group) {
        // Only the enable bit is reset from the model's flag; the instance's other flag bits are
        // kept.
        group->flags = (group->flags & ~L3D_COLLINST_ENABLED) | (group->data->flags & L3D_COLLGROUP_ENABLED);
    });
}
