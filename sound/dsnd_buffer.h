#pragma once

#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "platform/sound/dsound.h"

#include <cstdint>

namespace dbtl {

class DsndData;

// One voice of a decoded sound: a secondary buffer holding the whole sound,
// decoded into it or sharing the memory of the sound's first voice. Its user
// holds it counted; the sound data lists it without a count. Main thread
// only.
class DsndBuffer : public DObject {
public:
    DsndBuffer() = default;
    DsndBuffer(const DsndBuffer&) = delete;
    DsndBuffer& operator=(const DsndBuffer&) = delete;
    ~DsndBuffer() override;

    // Takes over the buffer's reference. False when already created.
    bool Create(DsndData* data, IDirectSoundBuffer* buffer, std::uint32_t flags, std::uint32_t priority);
    // Leaves the data's list and releases the buffers; when this was the
    // data's last voice the data leaves the manager too. False when not
    // created.
    bool Release();

    // Plays the sound once from its start at the volume (0..1); a voice that
    // is still playing restarts.
    void Play(float volume);
    bool IsPlaying();
    void Stop();
    // Voices of this system have no 3D controls: both do nothing.
    void SetPosition(float x, float y, float z);
    void SetVelocity(float x, float y, float z);

    DsndData* GetData() const { return data_; }
    std::uint32_t GetFlags() const { return flags_; }
    IDirectSoundBuffer* GetVoice(std::uint32_t index) const { return index < voiceCount_ ? voices_[index] : nullptr; }

private:
    friend class DsndData;

    // The first idle, non-looping buffer, else the playing one furthest
    // through its sound (the first of equals).
    bool _ChooseVoice(std::uint32_t& index);

    DsndData* data_ = nullptr;
    std::uint32_t voiceCount_ = 0;
    rcptr<IDirectSoundBuffer*> voices_;
    std::uint32_t flags_ = 0;
    DList<DsndBuffer>::Position position_;
};

} // namespace dbtl
