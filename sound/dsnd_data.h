#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/dpath.h"
#include "base/dbtl/rcptr.h"
#include "sound/dsnd_buffer.h"
#include "sound/dwave.h"

#include <cstdint>

namespace dbtl {

class DsndManager;

// One sound file decoded whole into memory once and played through any
// number of voices: the first voice is decoded into, every further one
// shares its memory. The manager lists it under its name while it has
// voices. Main thread only.
class DsndData : public DObject {
public:
    // The largest sound a voice holds; a longer one is refused as unreadable
    // rather than taking memory without bound.
    static constexpr std::uint32_t kLargestPcm = 32u << 20;

    DsndData() = default;
    DsndData(const DsndData&) = delete;
    DsndData& operator=(const DsndData&) = delete;
    ~DsndData() override;

    // Opens the sound of the file under the name (cut at 263 chars) for the
    // manager. False when already loaded or the sound cannot be read (then
    // the debug log says so).
    bool Load(DData& file, const char* name, DsndManager* manager);
    // Releases every voice, closes the sound and leaves the manager's list.
    // The caller holds a counted reference, so the data outlives the call.
    // False when not loaded.
    bool Release();
    // A new voice: a duplicate of the first one, else a newly decoded one.
    // Empty when neither can be made or the data is not loaded.
    rcptr<DsndBuffer> CreateBuffer(std::uint32_t flags, std::uint32_t priority);

    const char* GetName() const { return name_; }
    DsndManager* GetOwner() const { return owner_; }
    std::uint32_t GetVoiceCount() const { return voices_.GetCount(); }

private:
    friend class DsndBuffer;

    rcptr<DsndBuffer> _DuplicateBuffer(std::uint32_t flags, std::uint32_t priority);
    rcptr<DsndBuffer> _NewBuffer(std::uint32_t flags, std::uint32_t priority);
    // Adds a voice over the buffer (whose reference it takes over) to the
    // list; empty (and the buffer released) when that fails.
    rcptr<DsndBuffer> _AddVoice(IDirectSoundBuffer* buffer, std::uint32_t flags, std::uint32_t priority);
    void _DecodeInto(DsndBuffer& voice);
    // Takes the voice off the list. When it was the last, the data closes and
    // leaves the manager, and the list's reference comes back to the caller,
    // which drops it once it is done (the data may go with it).
    rcptr<DsndData> _RemoveBuffer(DsndBuffer& voice);

    DsndManager* owner_ = nullptr;
    char name_[kPathSize] = {};
    DWave wave_;
    // Every voice of this system is a software voice: the manager never
    // grants 3D controls or deferred location, which would call for voices
    // placed elsewhere.
    DList<DsndBuffer> voices_;
};

} // namespace dbtl
