// LSeManager's sound-effect groups: loading, the voices made for them, lookup and unloading.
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

// Returns a handle {slot index, slot generation}; a path already loaded from the current pack only
// gains a load, otherwise the .prp file is read and each effect gets its voices before the group
// is stored in a slot.
LSeGroupHandle LSeManager::LoadGroup(const char* path, std::uint32_t type)
{
    // Play indexes typeVolumes_ with this type without checking, so a bad type is stopped here.
    if (type >= typeVolumes_.size())
        lErrFatal("[LSeManager::LoadGroup] out of typeId(%u)", type);
    // The match ignores loads, so a group that is only waiting for its last slots, with loads at
    // 0, is found here and goes back to one load instead of being read again.
    if (_GROUPINFO* found = _FindLoaded(path)) {
        ++found->loads;
        lLog(3, "[LSeManager::LoadGroup] found prop file \"%s\"/%u", path, found->loads + found->activeSlots);
        // The slot's current generation is returned, so this handle equals every earlier handle to
        // the same group.
        return {found->index, groups_[found->index].generation};
    }

    auto group = std::make_unique<_GROUPINFO>();
    // The pack is kept so that _FindLoaded matches a path only within the pack it was loaded from.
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

    // effectCount is the number of effects the file named, and it bounds the number check in Play.
    group->effectCount = static_cast<std::uint32_t>(file.effects.size());
    group->effects = std::make_unique<_SEINFO[]>(group->effectCount);
    for (std::uint32_t i = 0; i < group->effectCount; ++i) {
        const LSeEffectSetting& setting = file.effects[i];
        _SEINFO& effect = group->effects[i];
        // This pointer stays valid after the move in _Insert, because only the owning pointer
        // moves and the _GROUPINFO object stays where it is.
        effect.group = group.get();
        effect.flags = setting.flags;
        effect.priority = setting.priority;
        // voiceCount carries the requested count into _MakeVoices, which sets it again from what
        // it actually built.
        effect.voiceCount = setting.count;
        lLog(3, "[LSeManager::LoadGroup] load se%d(name: \"%s\" count: %u, flags: %x, pri: %x)", static_cast<int>(i),
             setting.name.c_str(), setting.count, setting.flags, setting.priority);
        _MakeVoices(*group, effect, setting.name.c_str());
    }
    return _Insert(std::move(group));
}

// Reads the whole file into memory and parses it. A size that can't be taken, a file that is too
// big, a short read or a parse error is fatal; an empty or cut-short group only gets a warning.
void LSeManager::_ReadGroupFile(const char* fileName, LSeGroupFile& file) const
{
    dbtl::DData stream;
    lfmOpenPackData(lfmCurrentPack, stream, fileName);
    const std::int64_t size = stream.GetSize();
    if (size < 0)
        lErrFatal("ファイル \"%s\" のサイズを取得できませんでした。", stream.GetName());
    std::string text;
    // The size is checked before the resize, so a huge reported size fails here instead of
    // reserving memory.
    if (size > kLargestGroupFile)
        lErrFatal("ファイル \"%s\" を読み込めませんでした。", stream.GetName());
    text.resize(static_cast<std::size_t>(size));
    // For an empty file the read is skipped and "" is parsed.
    if (size > 0 && stream.Read(size, text.data()) != size)
        lErrFatal("ファイル \"%s\" を読み込めませんでした。", stream.GetName());
    lLog(3, "[LSeManager::LoadGroup] load prop file\"%s\"", fileName);
    // The stream is closed before parsing, since only the text copy is used after this point.
    stream.Close();
    std::string error;
    if (!file.Parse(text.c_str(), fileName, error))
        lErrFatal("%s", error.c_str());
    // Text that names no effect, or that a NUL cuts short, is not a group.
    if ((file.effects.empty() && !text.empty()) || text.find('\0') != std::string::npos)
        dbtl::SoundWarning("LSeManager::LoadGroup", "Can't read the sound-effect group", fileName);
}

// Builds count voice slots, each with its own buffer, for one effect. A zero count, an empty name,
// a missing WAVE file or a failed first buffer leaves voiceCount at 0, which Play treats as
// nothing to play.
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
    // A missing sound only logs and leaves the effect silent, unlike a name outside the pack,
    // which is fatal.
    if (!lfmIsPackDataExist(lfmCurrentPack, wave.c_str())) {
        lLog(3, "[LSeManager::LoadGroup] can't find se file \"%s\"", fullName);
        return;
    }
    char openName[dbtl::kPathSize];
    // The name actually opened is whatever lfmSearchPackDataExt finds for the wave name with the
    // "dgo" extension, while the buffers are named after fullName.
    lfmSearchPackDataExt(openName, lfmCurrentPack, wave.c_str(), "dgo");
    dbtl::DData stream;
    lfmOpenPackData(lfmCurrentPack, stream, openName);
    // Only the 3D and VOICE flags are passed to the sound layer; SLAVE and STOP matter only to
    // this manager.
    const std::uint32_t request = effect.flags & (LSE_FLAG_3D | LSE_FLAG_VOICE);
    dbtl::rcptr<dbtl::DsndBuffer> first;
    // Without a sound manager no buffer is made, and the effect ends up with no voices.
    if (sound_)
        first = sound_->CreateBuffer(fullName, stream, request, effect.priority);
    stream.Close();
    if (!first)
        return;
    effect.voices = std::make_unique<_VOICEINFO[]>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        effect.voices[i].effect = &effect;
        // The other voices get their buffers by name, request and priority after the first one was
        // created. A null result is allowed, since Play and Update check slot->buffer.
        effect.voices[i].buffer = sound_->GetBuffer(fullName, request, effect.priority);
    }
    // voiceCount is set only after every slot is filled, so Play never sees a partly built array.
    effect.voiceCount = count;
}

// Reuses the first slot that holds no group, or else appends one. Bumping the generation makes old
// handles to a reused slot stop matching in _Find: a slot left at generation 3 gets 4, and a
// handle {i, 3} then finds nothing.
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
    // The index lets _RemoveGroup reach the slot from the group alone.
    group->index = index;
    slot.group = std::move(group);
    return {index, slot.generation};
}

// Returns null for the empty handle, for an index past the end and for an old generation. A
// removed group leaves its generation in place, and the reset pointer makes the lookup return null
// until the slot is reused.
LSeManager::_GROUPINFO* LSeManager::_Find(LSeGroupHandle handle) const
{
    if (handle.generation == 0 || handle.index >= groups_.size())
        return nullptr;
    const GroupSlot& slot = groups_[handle.index];
    return slot.generation == handle.generation ? slot.group.get() : nullptr;
}

// Linear search by path, ignoring case, limited to the current pack.
LSeManager::_GROUPINFO* LSeManager::_FindLoaded(const char* path) const
{
    const std::size_t length = std::strlen(path);
    for (const GroupSlot& slot : groups_) {
        _GROUPINFO* group = slot.group.get();
        // The length test is needed because CompareNNoCase compares only `length` characters:
        // "se/a" would otherwise match a loaded "se/ab".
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

// A stale handle, or a group with no loads left, is ignored, so extra unloads can't drive loads
// below zero. While slots still play, the group stays, and _StopVoice removes it when its last
// slot ends.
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
    // Each handle drops one load, so a handle listed twice drops two.
    for (std::uint32_t i = 0; i < count; ++i)
        UnloadGroup(groups[i]);
}

// Makes `held` match `groups`. The new loads are added before the old ones are dropped, so a group
// in both lists never reaches zero loads in between: with held {A} and groups {A, B}, A goes 1→2→1
// and B gains one load. With a null manager only the list is copied.
void lseReplaceGroupLoads(LSeManager* se, dbtl::DArray<LSeGroupHandle>& held,
                          const dbtl::DArray<LSeGroupHandle>& groups)
{
    dbtl::DArray<LSeGroupHandle> kept;
    kept.count = groups.count;
    kept.items.Alloc(groups.count);
    for (std::uint32_t i = 0; i < groups.count; ++i) {
        kept.items[i] = groups.items[i];
        if (se)
            se->AddGroupLoad(kept.items[i]);
    }
    if (se)
        se->UnloadGroups(held.items.Get(), held.count);
    held = kept;
}

// Resetting the slot frees the group together with its effects and voice slots. Callers reach this
// only once activeSlots is 0, so no freed slot is left in playing_. The slot keeps its generation
// for _Insert to bump.
void LSeManager::_RemoveGroup(_GROUPINFO& group)
{
    lLog(3, "[LSeManager::UnloadGroup] unloaded");
    groups_[group.index].group.reset();
}
