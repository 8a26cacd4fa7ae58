/*
 * Keeps the playing effects of one renderer. Play takes a work root from the pool, pushes it onto
 * the front of the active list and, when it needs an owner, onto the front of that owner's key
 * chain. Key entries sit packed in keys[0, keyCount), each holding an owner and the first root of
 * a chain linked through keyPrev and keyNext; an emptied entry is filled by the last one. Task
 * walks the active list once a frame, handling hold, follow, life and delay, then steps the root
 * part and the other parts. _KillRoot is the single way a root leaves both lists and returns its
 * parts.
 */
#include "model/effect/l3d_effect_manager.h"

#include "base/lerr/lerr.h"
#include "model/effect/l3d_effect_math.h"
#include "render/renderer/l3d_renderer.h"

#include <cstddef>
#include <memory>

namespace {

// Play stops the program when a new owner would need a key entry while keyCount is already at this
// bound.
constexpr std::uint32_t kMaxKeys = 0xFFFFFFFE;

// A step reads and writes the first lines of a part, and the parts of the
// effects lie apart in memory: asking for those lines of the next one while
// this one steps hides the wait for them that following the list would
// otherwise pay.
void PrefetchForStep(const L3D_EFFECT_WORKPART* part)
{
    if (!part)
        return;
    // The lines before the fields that only events and the chains' upkeep
    // read.
    const char* bytes = reinterpret_cast<const char*>(part);
    // Prefetches in 64-byte steps from the part's start up to the offset of prev, marked for
    // writing. With prev at offset 200, this touches offsets 0, 64, 128 and 192.
    for (std::size_t offset = 0; offset < offsetof(L3D_EFFECT_WORKPART, prev); offset += 64)
        __builtin_prefetch(bytes + offset, 1);
}

} // namespace

L3DEffectManager* l3dGetEffectManager(const L3DRenderer& renderer)
{
    // The dynamic_cast gives null when the renderer's effect manager is missing or of another
    // class.
    return dynamic_cast<L3DEffectManager*>(renderer.effectManager.Get());
}

L3DEffectManager::~L3DEffectManager()
{
    _Release();
}

void L3DEffectManager::Create(L3DRenderer& owner)
{
    renderer = &owner;
    files.Create(owner);
    parts.Create(owner);
    interpreter.Create(owner);
    drawer.Create(owner);
    keyCount = 0;
    liveRootCount = 0;
    activeHead = nullptr;
}

void L3DEffectManager::_Release()
{
    // Runs while renderer is still set, as _ReleaseAll does nothing without it. Because renderer
    // is cleared at the end, a second _Release, such as the destructor's, skips it.
    _ReleaseAll();
    roots.Clear();
    parts.Clear();
    keys.FreeStorage();
    keyCount = 0;
    files.Release();
    drawer.Release();
    renderer = nullptr;
}

void L3DEffectManager::_ReleaseAll()
{
    if (!renderer)
        return;
    KillAllRoots();
    files.UnloadAll();
    interpreter.ResetWarnings();
    drawer.ResetWarnings();
    // Re-arms the cap message, so the next refused Play is logged again.
    playCapWarned_ = false;
}

void L3DEffectManager::SetProp(std::int32_t pack, const char* name)
{
    _ReleaseAll();
    files.LoadProp(pack, name);
}

dbtl::rcptr<L3D_EFFECT_DATA> L3DEffectManager::LoadData(const L3D_RENDERER_NNID* nnid, std::int32_t pack,
                                                        const char* name)
{
    return files.LoadData(nnid, pack, name);
}

void L3DEffectManager::SetSeGroups(L3D_EFFECT_DATA* data, const dbtl::DArray<LSeGroupHandle>& groups)
{
    files.SetSeGroups(data, groups);
}

dbtl::rcptr<L3D_EFFECT_DATA> L3DEffectManager::GetHeadData()
{
    return files.GetHeadData();
}

dbtl::rcptr<L3D_EFFECT_DATA> L3DEffectManager::GetData(const L3D_RENDERER_NNID* nnid)
{
    return files.GetData(nnid);
}

void L3DEffectManager::PlayNoTrail(L3D_EFFECT_DATA* data, std::uint32_t number, std::uint32_t life,
                                   const LVec3& position, const LQuat& rotation, const LVec3& scale, const void* owner,
                                   const L3D_PLACEMENT* follow)
{
    // Starts with no delay and no trail ends.
    Play(data, number, 0, life, position, rotation, scale, owner, follow, nullptr, nullptr);
}

void L3DEffectManager::Play(L3D_EFFECT_DATA* data, std::uint32_t number, std::uint32_t delay, std::uint32_t life,
                            const LVec3& position, const LQuat& rotation, const LVec3& scale, const void* owner,
                            const L3D_PLACEMENT* follow, const L3D_PLACEMENT* trailA, const L3D_PLACEMENT* trailB)
{
    if (!data)
        lErrFatal("[L3DEffectManager::Play] 無効なエフェクトデータ");
    // Unloaded data is only logged and plays nothing, while null data or a bad root number stops
    // the program.
    if (!data->loaded) {
        lLog(1, "[L3DEffectManager::Play] 解放済みのエフェクトデータ \"%s\"", data->name);
        return;
    }
    if (number >= data->rootCount)
        lErrFatal("[L3DEffectManager::Play] 無効なエフェクト番号(%d/%d)", static_cast<int>(number),
                  static_cast<int>(data->rootCount));
    // At the cap the Play is dropped. Only the first refusal is logged until _ReleaseAll.
    if (liveRootCount >= kMaxLiveRoots) {
        if (!playCapWarned_)
            lLog(0, "[L3DEffectManager::Play] エフェクト数が上限(%u)に達したため再生を省略", kMaxLiveRoots);
        playCapWarned_ = true;
        return;
    }
    const L3D_EFFECT_ROOTDEF& def = data->roots[number];
    // Checked before anything is taken, so that a refused key list leaves
    // nothing behind.
    const bool keyed = owner && ((def.flags & EFFECT_KEYED) || (follow && (def.flags & EFFECT_FOLLOW)) || trailA ||
                                 trailB);
    std::int32_t keyIndex = -1;
    if (keyed) {
        // Linear search of the key entries, stopping at the first entry for this owner.
        for (std::uint32_t i = 0; i < keyCount && keyIndex < 0; ++i) {
            if (keys[i].owner == owner)
                keyIndex = static_cast<std::int32_t>(i);
        }
        // Fails before the root is taken, so no pool entry or count changes.
        if (keyIndex < 0 && keyCount >= kMaxKeys)
            lErrFatal("[L3DEffectManager::Play] キーリストの最大数に達しました");
    }

    L3D_EFFECT_WORKROOT* root = roots.Take();
    ++liveRootCount;
    root->data = data;
    // The follow placement is copied even for roots without EFFECT_FOLLOW, but only EFFECT_FOLLOW
    // roots keep the pointer and refresh from it in Task.
    if (follow) {
        root->followPosition = follow->position;
        root->followRotation = follow->rotation;
    } else {
        root->followPosition = LVec3{0, 0, 0};
        root->followRotation = LQuat{0, 0, 0, 1};
    }
    root->follow = (def.flags & EFFECT_FOLLOW) ? follow : nullptr;
    root->trailA = trailA;
    root->trailB = trailB;

    // The rows hold translation in the last row, so the placement applies scale, then rotation,
    // then translation.
    const LMat s = l3dEffectScaling(scale);
    LMat r;
    l3dMatRotationQuat(r, rotation);
    l3dMatMultiply(s, r, root->placement);
    l3dMatMultiply(root->placement, l3dEffectTranslation(position), root->placement);
    root->scaleMatrix = s;
    root->rotation = rotation;

    root->delay = delay;
    root->life = life;
    root->def = &def;
    root->holdFlags = 0;
    root->holdCounter = 0;
    parts.InitPart(&root->rootPart, root, &def.rootPart, 0);
    root->partHead = nullptr;
    root->drawHead = nullptr;
    root->drawWaiting = nullptr;

    // Pushed at the front, so the active list runs newest first.
    root->prev = nullptr;
    root->next = activeHead;
    if (activeHead)
        activeHead->prev = root;
    activeHead = root;
    root->keyIndex = -1;
    root->keyPrev = root->keyNext = nullptr;
    if (keyed) {
        // A new entry is appended only when the owner has none yet. The root then goes to the
        // front of that entry's chain.
        if (keyIndex < 0) {
            keys._Grow(keyCount + 1);
            keys[keyCount] = L3D_EFFECT_KEY{owner, nullptr};
            keyIndex = static_cast<std::int32_t>(keyCount++);
        }
        L3D_EFFECT_KEY& key = keys[static_cast<std::uint32_t>(keyIndex)];
        root->keyIndex = keyIndex;
        root->keyNext = key.first;
        if (key.first)
            key.first->keyPrev = root;
        key.first = root;
    }
}

void L3DEffectManager::_UnlinkKey(L3D_EFFECT_WORKROOT* root)
{
    const std::uint32_t index = static_cast<std::uint32_t>(root->keyIndex);
    L3D_EFFECT_KEY& key = keys[index];
    if (root->keyPrev)
        root->keyPrev->keyNext = root->keyNext;
    else
        key.first = root->keyNext;
    if (root->keyNext)
        root->keyNext->keyPrev = root->keyPrev;
    root->keyIndex = -1;
    root->keyPrev = root->keyNext = nullptr;
    if (key.first)
        return;
    // The emptied entry takes the last one, whose roots learn their new
    // index.
    const std::uint32_t last = keyCount - 1;
    if (index != last) {
        keys[index] = keys[last];
        for (L3D_EFFECT_WORKROOT* moved = keys[index].first; moved; moved = moved->keyNext)
            moved->keyIndex = static_cast<std::int32_t>(index);
    }
    keyCount = last;
}

void L3DEffectManager::_Unlink(L3D_EFFECT_WORKROOT* root)
{
    if (root->prev)
        root->prev->next = root->next;
    else
        activeHead = root->next;
    if (root->next)
        root->next->prev = root->prev;
    root->prev = root->next = nullptr;
}

void L3DEffectManager::_KillRoot(L3D_EFFECT_WORKROOT* root)
{
    if (root->keyIndex != -1)
        _UnlinkKey(root);
    _Unlink(root);
    roots.Free(root);
    --liveRootCount;
    // The loop ends only because ReleasePart takes each part off root->partHead. The root part is
    // released last.
    while (root->partHead)
        parts.ReleasePart(root->partHead);
    parts.ReleasePart(&root->rootPart);
}

void L3DEffectManager::KillAllRoots()
{
    while (activeHead)
        _KillRoot(activeHead);
}

void L3DEffectManager::ReleaseKey(const void* owner)
{
    // Linear lookup; an owner with no entry changes nothing.
    std::uint32_t index = 0;
    while (index < keyCount && keys[index].owner != owner)
        ++index;
    if (index == keyCount)
        return;
    L3D_EFFECT_WORKROOT* next = nullptr;
    for (L3D_EFFECT_WORKROOT* root = keys[index].first; root; root = next) {
        // Saved first, since _KillRoot clears keyNext.
        next = root->keyNext;
        // The placements are dropped before anything else, because the caller may free them once
        // it gives up the key. Roots that are not OWNED stay in the chain with these pointers
        // cleared.
        root->follow = nullptr;
        root->trailA = nullptr;
        root->trailB = nullptr;
        if (root->def->flags & EFFECT_OWNED) {
            _KillRoot(root);
            continue;
        }
        L3D_EFFECT_WORKPART* nextPart = nullptr;
        for (L3D_EFFECT_WORKPART* part = root->partHead; part; part = nextPart) {
            nextPart = part->next;
            if (part->def->flags & PART_OWNED)
                parts.ReleasePart(part);
        }
    }
}

void L3DEffectManager::HoldAll(std::uint32_t frames)
{
    for (L3D_EFFECT_WORKROOT* root = activeHead; root; root = root->next) {
        // Task skips a held root only while holdFlags include L3D_EFFECT_HOLD_SKIP.
        root->holdFlags = L3D_EFFECT_HOLD_ALL;
        root->holdCounter = frames;
    }
}

void L3DEffectManager::Task()
{
    interpreter.BeginTask();
    L3D_EFFECT_WORKROOT* next = nullptr;
    for (L3D_EFFECT_WORKROOT* root = activeHead; root; root = next) {
        next = root->next;
        // A held root neither ages nor steps. With holdCounter 3, three Tasks skip it, the third
        // clears the flags, and the fourth steps it.
        if (root->holdCounter != 0 && (root->holdFlags & L3D_EFFECT_HOLD_SKIP)) {
            if (--root->holdCounter == 0)
                root->holdFlags = 0;
            continue;
        }
        if ((root->def->flags & EFFECT_FOLLOW) && root->follow) {
            root->followPosition = root->follow->position;
            root->followRotation = root->follow->rotation;
        }
        // Life counts down before delay, so delayed frames use up life. With life 2, two Tasks
        // pass and the third kills the root.
        if (root->life != L3D_EFFECT_LIFE_UNLIMITED) {
            if (root->life == 0) {
                _KillRoot(root);
                continue;
            }
            --root->life;
        }
        if (root->delay >= 1) {
            --root->delay;
            continue;
        }
        PrefetchForStep(root->partHead);
        // Warms the next root's partHead pointer, which the next pass reads first.
        if (next)
            __builtin_prefetch(&next->partHead);
        // Only the root part's step can end the root; the return of the other parts' steps is not
        // used.
        if (interpreter.StepPart(&root->rootPart)) {
            _KillRoot(root);
            continue;
        }
        L3D_EFFECT_WORKPART* nextPart = nullptr;
        for (L3D_EFFECT_WORKPART* part = root->partHead; part; part = nextPart) {
            nextPart = part->next;
            // Prefetches the next part, or after the last part the next root's root part, which is
            // stepped next.
            PrefetchForStep(nextPart ? nextPart : next ? &next->rootPart : nullptr);
            interpreter.StepPart(part);
        }
        // Runs after every part of this root has stepped this frame.
        parts.SettleDrawOrder(root);
    }
}

void L3DEffectManager::Draw()
{
    // The drawer walks the whole active list from its head.
    drawer.Draw(activeHead);
}
