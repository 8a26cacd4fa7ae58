/*
 * Ties DirectSound buffers to one sound's data and plays them as a voice. Create takes over a
 * buffer's reference. Release hands the voice back to its data before dropping the buffers. Play
 * restarts the buffer chosen by _ChooseVoice from its start.
 */
#include "sound/dsnd_buffer.h"

#include "sound/dsnd_data.h"
#include "sound/dsnd_volume.h"

namespace dbtl {

DsndBuffer::~DsndBuffer()
{
    Release();
}

bool DsndBuffer::Create(DsndData* data, IDirectSoundBuffer* buffer, std::uint32_t flags, std::uint32_t)
{
    // A live voice refuses a second Create, and the buffer passed in then stays with the caller.
    if (data_)
        return false;
    voices_.Alloc(1);
    voices_[0] = buffer;
    voiceCount_ = 1;
    data_ = data;
    flags_ = flags;
    return true;
}

bool DsndBuffer::Release()
{
    if (!data_)
        return false;
    // The data may lose its last reference here; it goes only after this
    // voice has finished with it.
    const rcptr<DsndData> unlisted = data_->_RemoveBuffer(*this);
    // Each buffer gives back the reference that Create took over.
    for (std::uint32_t i = 0; i < voiceCount_; ++i)
        voices_[i]->Release();
    voices_.Release();
    voiceCount_ = 0;
    // A null data_ makes any later Release, the destructor's included, return false at once.
    data_ = nullptr;
    return true;
}

bool DsndBuffer::_ChooseVoice(std::uint32_t& index)
{
    bool found = false;
    std::uint32_t furthest = 0;
    for (std::uint32_t i = 0; i < voiceCount_; ++i) {
        std::uint32_t status = 0;
        // Looping buffers and buffers whose status cannot be read are never chosen.
        if (voices_[i]->GetStatus(&status) != DS_OK || (status & DSBSTATUS_LOOPING))
            continue;
        if (!(status & DSBSTATUS_PLAYING)) {
            index = i;
            return true;
        }
        std::uint32_t cursor = 0;
        // The strict > keeps the first of equal cursors: cursors 100, 300, 300 choose index 1.
        if (voices_[i]->GetCurrentPosition(&cursor, nullptr) == DS_OK && (!found || cursor > furthest)) {
            found = true;
            furthest = cursor;
            index = i;
        }
    }
    return found;
}

void DsndBuffer::Play(float volume)
{
    std::uint32_t index = 0;
    // When every buffer is looping or unreadable, nothing plays.
    if (!_ChooseVoice(index))
        return;
    IDirectSoundBuffer* voice = voices_[index];
    voice->SetVolume(DsndVolumeToDb(volume, 0));
    voice->SetFrequency(DSBFREQUENCY_ORIGINAL);
    voice->SetCurrentPosition(0);
    voice->Play(0, 0, 0);
}

bool DsndBuffer::IsPlaying()
{
    for (std::uint32_t i = 0; i < voiceCount_; ++i) {
        std::uint32_t status = 0;
        if (voices_[i]->GetStatus(&status) == DS_OK && (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)))
            return true;
    }
    return false;
}

void DsndBuffer::Stop()
{
    for (std::uint32_t i = 0; i < voiceCount_; ++i)
        voices_[i]->Stop();
}

void DsndBuffer::SetPosition(float, float, float) {}

void DsndBuffer::SetVelocity(float, float, float) {}

} // namespace dbtl
