#include "model/effect/l3d_effect_manager.h"

#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "model/effect/l3d_effect_math.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

namespace {

constexpr std::uint32_t kMaxKeys = 0xFFFFFFFE;

// A step reads and writes most of a part, and the parts of the effects lie
// apart in memory: asking for all of the next one's lines while this one
// steps hides the wait for them that following the list would otherwise
// pay.
void PrefetchForStep(const L3D_EFFECT_WORKPART* part)
{
    if (!part)
        return;
    const char* bytes = reinterpret_cast<const char*>(part);
    for (std::size_t offset = 0; offset < sizeof *part; offset += 64)
        __builtin_prefetch(bytes + offset, 1);
}

} // namespace

L3DEffectManager* l3dGetEffectManager(const L3DRenderer& renderer)
{
    return dynamic_cast<L3DEffectManager*>(renderer.effectManager.Get());
}

L3DEffectManager::~L3DEffectManager()
{
    _Release();
}

void L3DEffectManager::Create(L3DRenderer& owner)
{
    renderer = &owner;
    textureCount = imageCount = modelCount = 0;
    keyCount = 0;
    livePartCount = 0;
    liveRootCount = 0;
    activeHead = nullptr;
    propName[0] = '\0';
    propPack = lfmCurrentPack;
}

void L3DEffectManager::_Release()
{
    _ReleaseAll();
    roots.Clear();
    parts.Clear();
    trackers.Clear();
    keys.FreeStorage();
    keyCount = 0;
    dataList.RemoveAll();
    zsdParts.FreeStorage();
    zsdBlocks.RemoveAll();
    zsdPartCount = 0;
    renderer = nullptr;
}

void L3DEffectManager::_UnloadData(L3D_EFFECT_DATA& data)
{
    if (LSeManager* se = _GetSeManager())
        se->UnloadGroups(data.seGroups.items.Get(), data.seGroups.count);
    data.seGroups = dbtl::DArray<LSeGroupHandle>();
    data.loaded = false;
    data.rootCount = 0;
    data.roots.Release();
}

void L3DEffectManager::_ReleaseAll()
{
    if (!renderer)
        return;
    KillAllRoots();
    if (dataList.IsInUse()) {
        for (auto at = dataList.GetHeadPosition(); at != dataList.GetEndPosition(); at = dataList.GetNextPosition(at))
            _UnloadData(*dataList.GetAt(at));
    }
    dataList.RemoveAll();
    propPack = lfmCurrentPack;
    propName[0] = '\0';
    textureCount = imageCount = modelCount = 0;
    textures.Release();
    images.Release();
    models.Release();
    spawnCapWarned_ = false;
    playCapWarned_ = false;
}

LSeManager* L3DEffectManager::_GetSeManager() const
{
    return renderer ? l3dGetSeManager(*renderer) : nullptr;
}

float L3DEffectManager::_Random()
{
    // The top 24 bits: every value is exact in single precision and below 1.
    return static_cast<float>(renderer->random.Next() >> 8) * (1.0f / 16777216.0f);
}

void L3DEffectManager::PlayNoTrail(L3D_EFFECT_DATA* data, std::uint32_t number, std::uint32_t life,
                                   const LVec3& position, const LQuat& rotation, const LVec3& scale, const void* owner,
                                   const L3D_PLACEMENT* follow)
{
    Play(data, number, 0, life, position, rotation, scale, owner, follow, nullptr, nullptr);
}

void L3DEffectManager::Play(L3D_EFFECT_DATA* data, std::uint32_t number, std::uint32_t delay, std::uint32_t life,
                            const LVec3& position, const LQuat& rotation, const LVec3& scale, const void* owner,
                            const L3D_PLACEMENT* follow, const L3D_PLACEMENT* trailA, const L3D_PLACEMENT* trailB)
{
    if (!data)
        lErrFatal("[L3DEffectManager::Play] 無効なエフェクトデータ");
    if (!data->loaded) {
        lLog(1, "[L3DEffectManager::Play] 解放済みのエフェクトデータ \"%s\"", data->name);
        return;
    }
    if (number >= data->rootCount)
        lErrFatal("[L3DEffectManager::Play] 無効なエフェクト番号(%d/%d)", static_cast<int>(number),
                  static_cast<int>(data->rootCount));
    if (liveRootCount >= kMaxLiveRoots) {
        if (!playCapWarned_)
            lLog(1, "[L3DEffectManager::Play] エフェクト数が上限(%u)に達したため再生を省略", kMaxLiveRoots);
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
        for (std::uint32_t i = 0; i < keyCount && keyIndex < 0; ++i) {
            if (keys[i].owner == owner)
                keyIndex = static_cast<std::int32_t>(i);
        }
        if (keyIndex < 0 && keyCount >= kMaxKeys)
            lErrFatal("[L3DEffectManager::Play] キーリストの最大数に達しました");
    }

    L3D_EFFECT_WORKROOT* root = roots.Take();
    ++liveRootCount;
    root->data = data;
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
    _InitPart(&root->rootPart, root, &def.rootPart, 0);
    root->partHead = nullptr;
    root->drawHead = nullptr;

    root->prev = nullptr;
    root->next = activeHead;
    if (activeHead)
        activeHead->prev = root;
    activeHead = root;
    root->keyIndex = -1;
    root->keyPrev = root->keyNext = nullptr;
    if (keyed) {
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
    while (root->partHead)
        _ReleasePart(root->partHead);
    _ReleasePart(&root->rootPart);
}

void L3DEffectManager::KillAllRoots()
{
    while (activeHead)
        _KillRoot(activeHead);
}

void L3DEffectManager::ReleaseKey(const void* owner)
{
    std::uint32_t index = 0;
    while (index < keyCount && keys[index].owner != owner)
        ++index;
    if (index == keyCount)
        return;
    L3D_EFFECT_WORKROOT* next = nullptr;
    for (L3D_EFFECT_WORKROOT* root = keys[index].first; root; root = next) {
        next = root->keyNext;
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
                _ReleasePart(part);
        }
    }
}

void L3DEffectManager::HoldAll(std::uint32_t frames)
{
    for (L3D_EFFECT_WORKROOT* root = activeHead; root; root = root->next) {
        root->holdFlags = L3D_EFFECT_HOLD_ALL;
        root->holdCounter = frames;
    }
}

void L3DEffectManager::Task()
{
    L3D_EFFECT_WORKROOT* next = nullptr;
    for (L3D_EFFECT_WORKROOT* root = activeHead; root; root = next) {
        next = root->next;
        if (root->holdCounter != 0 && (root->holdFlags & L3D_EFFECT_HOLD_SKIP)) {
            if (--root->holdCounter == 0)
                root->holdFlags = 0;
            continue;
        }
        if ((root->def->flags & EFFECT_FOLLOW) && root->follow) {
            root->followPosition = root->follow->position;
            root->followRotation = root->follow->rotation;
        }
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
        if (next)
            __builtin_prefetch(&next->partHead);
        if (_TaskPart(&root->rootPart)) {
            _KillRoot(root);
            continue;
        }
        L3D_EFFECT_WORKPART* nextPart = nullptr;
        for (L3D_EFFECT_WORKPART* part = root->partHead; part; part = nextPart) {
            nextPart = part->next;
            PrefetchForStep(nextPart ? nextPart : next ? &next->rootPart : nullptr);
            _TaskPart(part);
        }
    }
}

void L3DEffectManager::_InitPart(L3D_EFFECT_WORKPART* part, L3D_EFFECT_WORKROOT* root, const L3D_EFFECT_PARTDEF* def,
                                 std::int32_t basePriority)
{
    part->prev = part->next = nullptr;
    part->drawPrev = part->drawNext = nullptr;
    if (part != &root->rootPart) {
        part->next = root->partHead;
        if (root->partHead)
            root->partHead->prev = part;
        root->partHead = part;
    }
    part->root = root;
    part->def = def;
    part->jumpFrame = -1;
    part->frame = -1;
    part->eventIndex = 0;
    part->worldPlacement = L3D_PLACEMENT{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1},
                                         {1, 1, 1}, {1, 1, 1}};
    part->tracker = nullptr;
    part->image = -1;
    part->model = 0;
    part->drawMode = L3D_EFFECT_DRAW_NONE;
    part->basePriority = basePriority;
    part->priority = basePriority;
    for (float& channel : part->color)
        channel = 1.0f;
    part->colorMode = part->translationMode = part->scaleMode = part->rotationMode = 0;
    part->translation = LVec3{0, 0, 0};
    part->scale = LVec3{1, 1, 1};
    part->rotation = LQuat{0, 0, 0, 1};
    part->translationMatrix = part->scaleMatrix = part->rotationMatrix = l3dEffectIdentity();
    part->worldMatrix = l3dEffectIdentity();
    part->worldRotation = LQuat{0, 0, 0, 1};
    for (float& channel : part->drawColor)
        channel = 1.0f;
    // A part steps its parent in on its frame 0; one made to jump before its
    // first step starts from the effect's placement all the same.
    if (part != &root->rootPart) {
        part->parentMatrix = root->rootPart.parentMatrix;
        part->parentRotation = root->rootPart.parentRotation;
    } else {
        part->parentMatrix = l3dEffectIdentity();
        part->parentRotation = LQuat{0, 0, 0, 1};
    }
}

L3D_EFFECT_WORKPART* L3DEffectManager::_CreatePart(L3D_EFFECT_WORKROOT* root, const L3D_EFFECT_PARTDEF* def,
                                                   std::int32_t basePriority)
{
    L3D_EFFECT_WORKPART* part = parts.Take();
    ++livePartCount;
    _InitPart(part, root, def, basePriority);
    return part;
}

void L3DEffectManager::_ReleasePart(L3D_EFFECT_WORKPART* part)
{
    L3D_EFFECT_WORKROOT* root = part->root;
    if (!root)
        return;
    if (LSeManager* se = _GetSeManager())
        se->ReleaseKey(part);
    if (part->drawMode != L3D_EFFECT_DRAW_NONE) {
        if (part->drawPrev)
            part->drawPrev->drawNext = part->drawNext;
        else
            root->drawHead = part->drawNext;
        if (part->drawNext)
            part->drawNext->drawPrev = part->drawPrev;
    }
    if (part->tracker)
        trackers.Free(part->tracker);
    if (part != &root->rootPart) {
        if (part->prev)
            part->prev->next = part->next;
        else
            root->partHead = part->next;
        if (part->next)
            part->next->prev = part->prev;
        parts.Free(part);
        --livePartCount;
    }
    part->root = nullptr;
}

void L3DEffectManager::_SetPartPriority(L3D_EFFECT_WORKPART* part, std::int32_t priority)
{
    L3D_EFFECT_WORKROOT* root = part->root;
    if (part->drawMode != L3D_EFFECT_DRAW_NONE) {
        if (part->priority == priority)
            return;
        if (part->drawPrev)
            part->drawPrev->drawNext = part->drawNext;
        else
            root->drawHead = part->drawNext;
        if (part->drawNext)
            part->drawNext->drawPrev = part->drawPrev;
    }
    part->priority = priority;
    L3D_EFFECT_WORKPART* before = root->drawHead;
    L3D_EFFECT_WORKPART* after = nullptr;
    while (before && before->priority < priority) {
        after = before;
        before = before->drawNext;
    }
    part->drawPrev = after;
    part->drawNext = before;
    if (after)
        after->drawNext = part;
    else
        root->drawHead = part;
    if (before)
        before->drawPrev = part;
}
