#include "sound/lse_manager.h"

#include "base/dbtl/ddata.h"
#include "base/dbtl/dpath.h"
#include "base/dbtl/dstring.h"
#include "base/dbtl/dtext.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "base/pack/lfm_name.h"
#include "sound/dsnd_manager.h"
#include "sound/lse_group_file.h"
#include "sound/sound_warning.h"

#include <cstring>
#include <string>

namespace {

// A group file is a short text; anything near this size is not one.
constexpr std::int64_t kLargestGroupFile = 16 << 20;

} // namespace

LSeManager::LSeManager(dbtl::DsndManager* sound, float velocityFactor) : sound_(sound), velocityFactor_(velocityFactor)
{
}

LSeManager::~LSeManager()
{
    _Release();
}

void LSeManager::_Release()
{
    StopAll();
    keyCount_ = 0;
    keys_.FreeStorage();
    groups_.clear();
    typeVolumes_.clear();
}

void LSeManager::_ReserveTypeSetting()
{
    if (typeVolumes_.size() < kTypeCount)
        typeVolumes_.resize(kTypeCount, 1.0f);
}

void LSeManager::configureTypeSetting(std::uint32_t type, float volume)
{
    if (type >= typeVolumes_.size())
        lErrFatal("[LSeManager::configureTypeSetting] 範囲外(%u)", type);
    typeVolumes_[type] = volume;
}

LSeGroupHandle LSeManager::LoadGroup(const char* path, std::uint32_t type)
{
    if (type >= typeVolumes_.size())
        lErrFatal("[LSeManager::LoadGroup] out of typeId(%u)", type);
    if (_GROUPINFO* found = _FindLoaded(path)) {
        ++found->loads;
        lLog(3, "[LSeManager::LoadGroup] found prop file \"%s\"/%u", path, found->loads + found->activeSlots);
        return {found->index, groups_[found->index].generation};
    }

    auto group = std::make_unique<_GROUPINFO>();
    group->pack = lfmCurrentPack;
    dbtl::DStrCopy(group->path, path);
    group->loads = 1;
    group->type = type;

    char fileName[dbtl::kPathSize];
    dbtl::DPathMake("", path, "prp", fileName);
    LSeGroupFile file;
    _ReadGroupFile(fileName, file);
    lLog(3, "[LSeManager::LoadGroup] load prop(max: %d, count: %d, flags: %x, pri: %x)",
         static_cast<int>(file.effects.size()), static_cast<int>(file.defaults.count), file.defaults.flags,
         file.defaults.priority);

    group->effectCount = static_cast<std::uint32_t>(file.effects.size());
    group->effects = std::make_unique<_SEINFO[]>(group->effectCount);
    for (std::uint32_t i = 0; i < group->effectCount; ++i) {
        const LSeEffectSetting& setting = file.effects[i];
        _SEINFO& effect = group->effects[i];
        effect.group = group.get();
        effect.flags = setting.flags;
        effect.priority = setting.priority;
        effect.voiceCount = setting.count;
        lLog(3, "[LSeManager::LoadGroup] load se%d(name: \"%s\" count: %u, flags: %x, pri: %x)", static_cast<int>(i),
             setting.name.c_str(), setting.count, setting.flags, setting.priority);
        _MakeVoices(*group, effect, setting.name.c_str());
    }
    return _Insert(std::move(group));
}

void LSeManager::_ReadGroupFile(const char* fileName, LSeGroupFile& file) const
{
    dbtl::DData stream;
    lfmOpenPackData(lfmCurrentPack, stream, fileName);
    const std::int64_t size = stream.GetSize();
    if (size < 0)
        lErrFatal("ファイル \"%s\" のサイズを取得できませんでした。", stream.GetName());
    std::string text;
    if (size > kLargestGroupFile)
        lErrFatal("ファイル \"%s\" を読み込めませんでした。", stream.GetName());
    text.resize(static_cast<std::size_t>(size));
    if (size > 0 && stream.Read(size, text.data()) != size)
        lErrFatal("ファイル \"%s\" を読み込めませんでした。", stream.GetName());
    lLog(3, "[LSeManager::LoadGroup] load prop file\"%s\"", fileName);
    stream.Close();
    std::string error;
    if (!file.Parse(text.c_str(), fileName, error))
        lErrFatal("%s", error.c_str());
    // Text that names no effect, or that a NUL cuts short, is not a group.
    if ((file.effects.empty() && !text.empty()) || text.find('\0') != std::string::npos)
        dbtl::SoundWarning("LSeManager::LoadGroup", "Can't read the sound-effect group", fileName);
}

void LSeManager::_MakeVoices(_GROUPINFO& group, _SEINFO& effect, const char* name)
{
    const std::uint32_t count = effect.voiceCount;
    // Until every step below succeeds the effect has no slots to walk.
    effect.voiceCount = 0;
    if (count == 0 || name[0] == '\0')
        return;
    // The WAVE file lies beside the group file, unless its name starts at
    // the pack's root; a name that climbs out of the pack is a broken group.
    char waveName[dbtl::kPathSize];
    dbtl::DPathMake("", name, "wav", waveName);
    std::string wave;
    if (!lfmResolvePackName(group.path, waveName, wave)) {
        char fileName[dbtl::kPathSize];
        dbtl::DPathMake("", group.path, "prp", fileName);
        lErrFatal("[LSeManager::LoadGroup] se file name out of the pack \"%s\" in \"%s\"", name, fileName);
    }
    char fullName[dbtl::kPathSize];
    lfmGetPackFileName(lfmCurrentPack, fullName, wave.c_str());
    if (!lfmIsPackDataExist(lfmCurrentPack, wave.c_str())) {
        lLog(3, "[LSeManager::LoadGroup] can't find se file \"%s\"", fullName);
        return;
    }
    char openName[dbtl::kPathSize];
    lfmSearchPackDataExt(openName, lfmCurrentPack, wave.c_str(), "dgo");
    dbtl::DData stream;
    lfmOpenPackData(lfmCurrentPack, stream, openName);
    const std::uint32_t request = effect.flags & (LSE_FLAG_3D | LSE_FLAG_VOICE);
    dbtl::rcptr<dbtl::DsndBuffer> first;
    if (sound_)
        first = sound_->CreateBuffer(fullName, stream, request, effect.priority);
    stream.Close();
    if (!first)
        return;
    effect.voices = std::make_unique<_VOICEINFO[]>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        effect.voices[i].effect = &effect;
        effect.voices[i].buffer = sound_->GetBuffer(fullName, request, effect.priority);
    }
    effect.voiceCount = count;
}

LSeGroupHandle LSeManager::_Insert(std::unique_ptr<_GROUPINFO> group)
{
    std::uint32_t index = 0;
    while (index < groups_.size() && groups_[index].group)
        ++index;
    if (index == groups_.size())
        groups_.emplace_back();
    GroupSlot& slot = groups_[index];
    // Generation 0 is the empty handle's.
    if (++slot.generation == 0)
        slot.generation = 1;
    group->index = index;
    slot.group = std::move(group);
    return {index, slot.generation};
}

LSeManager::_GROUPINFO* LSeManager::_Find(LSeGroupHandle handle) const
{
    if (handle.generation == 0 || handle.index >= groups_.size())
        return nullptr;
    const GroupSlot& slot = groups_[handle.index];
    return slot.generation == handle.generation ? slot.group.get() : nullptr;
}

LSeManager::_GROUPINFO* LSeManager::_FindLoaded(const char* path) const
{
    const std::size_t length = std::strlen(path);
    for (const GroupSlot& slot : groups_) {
        _GROUPINFO* group = slot.group.get();
        if (group && group->pack == lfmCurrentPack && std::strlen(group->path) == length &&
            dbtl::DString::CompareNNoCase(length, group->path, path) == 0)
            return group;
    }
    return nullptr;
}

void LSeManager::AddGroupLoad(LSeGroupHandle handle)
{
    _GROUPINFO* group = _Find(handle);
    // A group without loads only waits for its last slots: it is not handed
    // out again.
    if (group && group->loads != 0)
        ++group->loads;
}

void LSeManager::UnloadGroup(LSeGroupHandle handle)
{
    _GROUPINFO* group = _Find(handle);
    if (!group || group->loads == 0)
        return;
    if (--group->loads == 0 && group->activeSlots == 0)
        _RemoveGroup(*group);
}

void LSeManager::UnloadGroups(const LSeGroupHandle* groups, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        UnloadGroup(groups[i]);
}

void LSeManager::_RemoveGroup(_GROUPINFO& group)
{
    lLog(3, "[LSeManager::UnloadGroup] unloaded");
    groups_[group.index].group.reset();
}

void LSeManager::Play(LSeGroupHandle handle, std::uint32_t number, const void* owner, const LSePositionSource* source)
{
    _GROUPINFO* group = _Find(handle);
    // Without a load the group is only waiting for its last slots to end.
    if (!group || group->loads == 0 || number >= group->effectCount)
        return;
    _SEINFO& effect = group->effects[number];
    if (effect.voiceCount == 0)
        return;
    for (std::uint32_t i = 0; i < effect.voiceCount; ++i)
        ++effect.voices[i].age;
    _VOICEINFO* slot = nullptr;
    for (std::uint32_t i = 0; i < effect.voiceCount && !slot; ++i) {
        if (!effect.voices[i].active)
            slot = &effect.voices[i];
    }
    if (!slot) {
        slot = &effect.voices[0];
        for (std::uint32_t i = 1; i < effect.voiceCount; ++i) {
            if (effect.voices[i].age > slot->age)
                slot = &effect.voices[i];
        }
        // The group keeps its load, so stopping its slot never removes it.
        _StopVoice(slot);
    }

    ++group->activeSlots;
    slot->active = true;
    slot->age = 0;
    if (effect.flags & LSE_FLAG_3D) {
        for (int axis = 0; axis < 3; ++axis) {
            slot->position[axis] = source ? source->position[axis] : 0.0f;
            slot->velocity[axis] = source ? source->velocity[axis] : 0.0f;
        }
        if (slot->buffer) {
            slot->buffer->SetPosition(slot->position[0], slot->position[1], slot->position[2]);
            slot->buffer->SetVelocity(slot->velocity[0] * velocityFactor_, slot->velocity[1] * velocityFactor_,
                                      slot->velocity[2] * velocityFactor_);
        }
    }
    if (slot->buffer)
        slot->buffer->Play(typeVolumes_[group->type]);

    slot->previous = nullptr;
    slot->next = playing_;
    if (playing_)
        playing_->previous = slot;
    playing_ = slot;
    slot->key = -1;
    slot->source = nullptr;
    if ((effect.flags & (LSE_FLAG_SLAVE | LSE_FLAG_STOP)) && owner) {
        _Bind(slot, owner);
        slot->source = source;
    }
}

std::int32_t LSeManager::_FindKey(const void* owner) const
{
    for (std::uint32_t i = 0; i < keyCount_; ++i) {
        if (keys_[i].owner == owner)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

void LSeManager::_Bind(_VOICEINFO* slot, const void* owner)
{
    std::int32_t key = _FindKey(owner);
    if (key < 0) {
        if (keyCount_ >= keyLimit_)
            lErrFatal("[LSeManager::Play] キーリストの最大数に達しました");
        keys_._Grow(static_cast<std::size_t>(keyCount_) + 1);
        keys_[keyCount_] = {owner, nullptr};
        key = static_cast<std::int32_t>(keyCount_++);
    }
    _KEYINFO& entry = keys_[static_cast<std::uint32_t>(key)];
    slot->key = key;
    slot->keyPrevious = nullptr;
    slot->keyNext = entry.first;
    if (entry.first)
        entry.first->keyPrevious = slot;
    entry.first = slot;
}

void LSeManager::_Unbind(_VOICEINFO* slot)
{
    const auto index = static_cast<std::uint32_t>(slot->key);
    _KEYINFO& entry = keys_[index];
    if (slot->keyPrevious)
        slot->keyPrevious->keyNext = slot->keyNext;
    else
        entry.first = slot->keyNext;
    if (slot->keyNext)
        slot->keyNext->keyPrevious = slot->keyPrevious;
    slot->key = -1;
    slot->keyPrevious = nullptr;
    slot->keyNext = nullptr;
    if (entry.first)
        return;
    // The key goes with its last slot; the last key takes its place.
    const std::uint32_t last = keyCount_ - 1;
    if (index != last) {
        keys_[index] = keys_[last];
        for (_VOICEINFO* moved = keys_[index].first; moved; moved = moved->keyNext)
            moved->key = static_cast<std::int32_t>(index);
    }
    keyCount_ = last;
}

void LSeManager::_StopVoice(_VOICEINFO* slot)
{
    if (!slot->active)
        return;
    slot->active = false;
    if (slot->buffer)
        slot->buffer->Stop();
    slot->source = nullptr;
    if (slot->previous)
        slot->previous->next = slot->next;
    else
        playing_ = slot->next;
    if (slot->next)
        slot->next->previous = slot->previous;
    slot->previous = nullptr;
    slot->next = nullptr;
    if (slot->key >= 0)
        _Unbind(slot);
    // Last: the group, and the slot with it, may go here.
    _GROUPINFO& group = *slot->effect->group;
    if (--group.activeSlots == 0 && group.loads == 0)
        _RemoveGroup(group);
}

void LSeManager::Update()
{
    for (_VOICEINFO* slot = playing_; slot;) {
        // Taken first: stopping the slot may free its group. The next slot
        // plays, so its group stays.
        _VOICEINFO* const next = slot->next;
        if (!slot->buffer || !slot->buffer->IsPlaying()) {
            _StopVoice(slot);
        } else if (slot->effect->flags & LSE_FLAG_SLAVE) {
            for (int axis = 0; axis < 3; ++axis) {
                if (slot->source) {
                    slot->position[axis] = slot->source->position[axis];
                    slot->velocity[axis] = slot->source->velocity[axis];
                } else {
                    slot->position[axis] += slot->velocity[axis];
                }
            }
            slot->buffer->SetPosition(slot->position[0], slot->position[1], slot->position[2]);
            slot->buffer->SetVelocity(slot->velocity[0] * velocityFactor_, slot->velocity[1] * velocityFactor_,
                                      slot->velocity[2] * velocityFactor_);
        }
        slot = next;
    }
}

void LSeManager::ReleaseKey(const void* owner)
{
    const std::int32_t key = _FindKey(owner);
    if (key < 0)
        return;
    for (_VOICEINFO* slot = keys_[static_cast<std::uint32_t>(key)].first; slot;) {
        // The key goes only with its last slot, after which there is no next.
        _VOICEINFO* const next = slot->keyNext;
        slot->source = nullptr;
        if (slot->effect->flags & LSE_FLAG_STOP)
            _StopVoice(slot);
        slot = next;
    }
}

void LSeManager::StopAll()
{
    while (playing_)
        _StopVoice(playing_);
}

std::uint32_t LSeManager::GetGroupLoads(LSeGroupHandle handle) const
{
    const _GROUPINFO* group = _Find(handle);
    return group ? group->loads : 0;
}

std::uint32_t LSeManager::GetGroupEffectCount(LSeGroupHandle handle) const
{
    const _GROUPINFO* group = _Find(handle);
    return group ? group->effectCount : 0;
}

const LSeManager::_SEINFO* LSeManager::_FindEffect(LSeGroupHandle handle, std::uint32_t number) const
{
    const _GROUPINFO* group = _Find(handle);
    return group && number < group->effectCount ? &group->effects[number] : nullptr;
}

std::uint32_t LSeManager::GetEffectVoiceCount(LSeGroupHandle handle, std::uint32_t number) const
{
    const _SEINFO* effect = _FindEffect(handle, number);
    return effect ? effect->voiceCount : 0;
}

dbtl::DsndBuffer* LSeManager::GetSlotBuffer(LSeGroupHandle handle, std::uint32_t number, std::uint32_t slot) const
{
    const _SEINFO* effect = _FindEffect(handle, number);
    return effect && slot < effect->voiceCount ? effect->voices[slot].buffer.Get() : nullptr;
}

std::uint32_t LSeManager::GetPlayingCount() const
{
    std::uint32_t count = 0;
    for (const _VOICEINFO* slot = playing_; slot; slot = slot->next)
        ++count;
    return count;
}

std::uint32_t LSeManager::GetBoundCount(const void* owner) const
{
    const std::int32_t key = _FindKey(owner);
    std::uint32_t count = 0;
    for (const _VOICEINFO* slot = key < 0 ? nullptr : keys_[static_cast<std::uint32_t>(key)].first; slot;
         slot = slot->keyNext)
        ++count;
    return count;
}
