#pragma once

#include "base/dbtl/darray.h"
#include "base/dbtl/dbuffer.h"
#include "base/dbtl/dpath.h"
#include "base/dbtl/rcptr.h"
#include "sound/dsnd_buffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dbtl {
class DsndManager;
}
struct LSeGroupFile;

// Where a sound comes from, as the caller keeps it: the first nine floats of
// the 3D scene's placement record. Velocities are in units per frame.
struct LSePositionSource {
    float position[3];
    float unread[3];
    float velocity[3];
};
static_assert(sizeof(LSePositionSource) == 9 * sizeof(float), "the placement record's first nine floats");

// A loaded sound-effect group as its users hold it. A handle outlives its
// group safely: every call checks it and does nothing for one that no
// longer names a group. The default handle names none.
struct LSeGroupHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    friend bool operator==(const LSeGroupHandle&, const LSeGroupHandle&) = default;
};

// Plays the game's sound effects. Groups of numbered effects are loaded from
// "prp" files once per pack and path and counted by their users; each
// effect's sound is decoded once and gets a fixed set of voice slots. Playing
// takes an idle slot or steals the one started longest ago; slots may be
// bound to an owner (an opaque key) so that the owner can release them
// together. Update, once a frame, frees the slots whose sound has ended.
// Broken data is a fatal engine error; everything else is logged or
// ignored. Main thread only.
class LSeManager {
public:
    static constexpr std::uint32_t kTypeCount = 3;

    // `sound` may be null or without a device: every effect is then silent.
    // The velocity factor turns units per frame into units per second.
    LSeManager(dbtl::DsndManager* sound, float velocityFactor);
    LSeManager(const LSeManager&) = delete;
    LSeManager& operator=(const LSeManager&) = delete;
    ~LSeManager();

    // Makes the volume table hold kTypeCount types; new ones get 1.0.
    void _ReserveTypeSetting();
    // Sets a type's volume for effects started from now on; a type outside
    // the table is fatal.
    void configureTypeSetting(std::uint32_t type, float volume);

    // Loads the group "<path>.prp" of the current pack with the volume type,
    // or counts one more load of the group already loaded from there (which
    // keeps its type). Fatal for a bad type and for broken group files.
    LSeGroupHandle LoadGroup(const char* path, std::uint32_t type);
    // Counts one more load of a loaded group for a holder that keeps the
    // handle it was given (model instances, effect files); nothing for a
    // handle that names no loaded group.
    void AddGroupLoad(LSeGroupHandle group);
    // Gives back one load; the group goes once no load and no playing slot
    // is left.
    void UnloadGroup(LSeGroupHandle group);
    void UnloadGroups(const LSeGroupHandle* groups, std::uint32_t count);

    // Plays effect `number` of a loaded group. With "slave" or "stop" and an
    // owner, the slot is bound to the owner; only a bound slot keeps the
    // source, which its owner must release (ReleaseKey) before the source
    // goes. An unbound 3D slot reads the source once, here.
    void Play(LSeGroupHandle group, std::uint32_t number, const void* owner, const LSePositionSource* source);
    // Frees the slots whose sound has ended and moves the following ones.
    void Update();
    // Unbinds the owner's slots from their source and stops those of "stop"
    // effects.
    void ReleaseKey(const void* owner);
    // Stops every playing slot.
    void StopAll();

private:
    // Tests look at what is loaded and playing, and lower the key limit,
    // through it; it is defined with them.
    friend class LSeManagerProbe;

    struct _GROUPINFO;
    struct _SEINFO;

    struct _VOICEINFO {
        bool active = false;
        _SEINFO* effect = nullptr;
        dbtl::rcptr<dbtl::DsndBuffer> buffer;
        std::uint32_t age = 0;
        const LSePositionSource* source = nullptr;
        float position[3] = {};
        float velocity[3] = {};
        _VOICEINFO* previous = nullptr;
        _VOICEINFO* next = nullptr;
        std::int32_t key = -1;
        _VOICEINFO* keyPrevious = nullptr;
        _VOICEINFO* keyNext = nullptr;
    };

    struct _SEINFO {
        _GROUPINFO* group = nullptr;
        std::uint32_t flags = 0;
        std::uint32_t priority = 0;
        std::uint32_t voiceCount = 0;
        std::unique_ptr<_VOICEINFO[]> voices;
    };

    struct _GROUPINFO {
        int pack = 0;
        char path[dbtl::kPathSize] = {};
        // Loads not yet unloaded, and slots playing now: the group goes when
        // both are 0.
        std::uint32_t loads = 0;
        std::uint32_t activeSlots = 0;
        std::uint32_t type = 0;
        std::uint32_t effectCount = 0;
        std::unique_ptr<_SEINFO[]> effects;
        std::uint32_t index = 0;
    };

    struct _KEYINFO {
        const void* owner;
        _VOICEINFO* first;
    };

    struct GroupSlot {
        std::uint32_t generation = 0;
        std::unique_ptr<_GROUPINFO> group;
    };

    void _Release();

    // Group loading and voice making (lse_manager_groups.cpp).
    _GROUPINFO* _Find(LSeGroupHandle handle) const;
    _GROUPINFO* _FindLoaded(const char* path) const;
    LSeGroupHandle _Insert(std::unique_ptr<_GROUPINFO> group);
    void _ReadGroupFile(const char* fileName, LSeGroupFile& file) const;
    // Gives the effect its voice slots over the WAVE file named in the group
    // file; a missing or unreadable sound leaves it without slots.
    void _MakeVoices(_GROUPINFO& group, _SEINFO& effect, const char* name);
    void _RemoveGroup(_GROUPINFO& group);

    // Playing and the key chains (lse_manager_play.cpp).
    void _StopVoice(_VOICEINFO* slot);
    // The index of the owner's key, or -1.
    std::int32_t _FindKey(const void* owner) const;
    void _Bind(_VOICEINFO* slot, const void* owner);
    void _Unbind(_VOICEINFO* slot);

    dbtl::DsndManager* sound_;
    std::vector<float> typeVolumes_;
    float velocityFactor_;
    std::vector<GroupSlot> groups_;
    _VOICEINFO* playing_ = nullptr;
    std::uint32_t keyCount_ = 0;
    dbtl::DBuffer<_KEYINFO, 128> keys_;
    // The most keys (owners with bound slots) before Play gives up with a
    // fatal error.
    std::uint32_t keyLimit_ = 0xFFFFFFFE;
};

// Replaces the groups a holder keeps (`held`) by `groups`: the new loads are
// counted before the old ones go, so a group in both lists is never unloaded
// on the way. Without a manager (`se` null) only the list changes.
void lseReplaceGroupLoads(LSeManager* se, dbtl::DArray<LSeGroupHandle>& held,
                          const dbtl::DArray<LSeGroupHandle>& groups);
