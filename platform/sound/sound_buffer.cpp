/*
 * Implements a secondary buffer on top of a Voice registered in the shared Mixer. Construction
 * adds the voice and destruction removes it, both under the mixer's lock. Each method that reads
 * or changes the voice takes the same lock, so the mixing thread sees consistent state. Lock hands
 * out pointers into the shared SoundMemory, split at the buffer's end, and Unlock checks them and
 * synchronises with the mixer. Duplicates share memory and flags through shared_ptr, but each has
 * its own voice.
 */
#include "platform/sound/sound_buffer.h"

#include "platform/sound/pcm_format.h"

#include <algorithm>

namespace dsound {

namespace {
// How far the write cursor runs ahead of a playing buffer's play cursor: the
// part the mixer may already be reading.
constexpr uint32_t kWriteLeadPerSecond = 100;
} // namespace

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, const DSBUFFERDESC& desc)
    : mixer_(std::move(mixer)),
      memory_(std::make_shared<SoundMemory>(*desc.lpwfxFormat, desc.dwBufferBytes)),
      flags_(desc.dwFlags)
{
    voice_.memory = memory_.get();
    // Playback starts at the format's own rate. Volume and gain keep their defaults of full level.
    voice_.frequency = memory_->format.nSamplesPerSec;
    std::lock_guard hold(mixer_->Lock());
    mixer_->Add(&voice_);
}

SoundBuffer::SoundBuffer(const SoundBuffer& original)
    : IDirectSoundBuffer(), IDirectSoundNotify(), mixer_(original.mixer_), memory_(original.memory_),
      flags_(original.flags_)
{
    // The lock is taken before reading the original's voice, which the mixer may be updating.
    // Position, playing and notifications keep their defaults.
    std::lock_guard hold(mixer_->Lock());
    voice_.memory = memory_.get();
    voice_.frequency = original.voice_.frequency;
    voice_.volume = original.voice_.volume;
    voice_.gain = original.voice_.gain;
    mixer_->Add(&voice_);
}

SoundBuffer::~SoundBuffer()
{
    std::lock_guard hold(mixer_->Lock());
    mixer_->Remove(&voice_);
}

HRESULT SoundBuffer::QueryInterface(const GUID& iid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (iid == IID_IDirectSoundBuffer) {
        *object = static_cast<IDirectSoundBuffer*>(this);
    } else if (iid == IID_IDirectSoundNotify && (flags_ & DSBCAPS_CTRLPOSITIONNOTIFY)) {
        *object = static_cast<IDirectSoundNotify*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return DS_OK;
}

uint32_t SoundBuffer::AddRef()
{
    return ++references_;
}

uint32_t SoundBuffer::Release()
{
    const uint32_t left = --references_;
    if (left == 0)
        delete this;
    return left;
}

uint32_t SoundBuffer::WriteCursor() const
{
    const uint32_t play = voice_.PlayCursor();
    if (!voice_.playing)
        return play;
    // The lead is a hundredth of a second of frames, rounded up: 22050 Hz gives 221 frames, or 884
    // bytes at block align 4.
    const uint32_t leadFrames = (voice_.frequency + kWriteLeadPerSecond - 1) / kWriteLeadPerSecond;
    const uint64_t lead = static_cast<uint64_t>(leadFrames) * memory_->format.nBlockAlign;
    // The modulo wraps the write cursor past the buffer's end back to the start.
    return static_cast<uint32_t>((play + lead) % memory_->size);
}

HRESULT SoundBuffer::GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor)
{
    std::lock_guard hold(mixer_->Lock());
    if (playCursor)
        *playCursor = voice_.PlayCursor();
    if (writeCursor)
        *writeCursor = WriteCursor();
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* written)
{
    return CopyFormat(memory_->format, format, size, written);
}

HRESULT SoundBuffer::GetVolume(int32_t* volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    std::lock_guard hold(mixer_->Lock());
    *volume = voice_.volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(uint32_t* frequency)
{
    if (!frequency)
        return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    std::lock_guard hold(mixer_->Lock());
    *frequency = voice_.frequency;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(uint32_t* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard hold(mixer_->Lock());
    *status = 0;
    if (voice_.playing)
        *status = DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                          uint32_t* secondBytes, uint32_t flags)
{
    // The second pointer and count are optional.
    if (!first || !firstBytes)
        return DSERR_INVALIDPARAM;
    // Taking the mixer's lock orders the writer's bytes after whatever the
    // mixer read of them before.
    std::lock_guard hold(mixer_->Lock());
    if (voice_.lost)
        return DSERR_BUFFERLOST;
    const uint32_t size = memory_->size;
    // DSBLOCK_ENTIREBUFFER overrides `bytes`, and DSBLOCK_FROMWRITECURSOR overrides `offset`,
    // before the range check.
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (flags & DSBLOCK_FROMWRITECURSOR)
        offset = WriteCursor();
    if (bytes == 0 || bytes > size || offset >= size)
        return DSERR_INVALIDPARAM;
    // Example: size 1000, offset 800, 400 bytes give 200 bytes at 800 and 200 at the start.
    // Without `second`, only the first part is returned.
    const uint32_t head = std::min(bytes, size - offset);
    *first = memory_->bytes.get() + offset;
    *firstBytes = head;
    if (second)
        *second = head < bytes ? memory_->bytes.get() : nullptr;
    if (secondBytes)
        *secondBytes = second && head < bytes ? bytes - head : 0;
    return DS_OK;
}

bool SoundBuffer::InsideMemory(const void* pointer, uint32_t bytes) const
{
    const uint8_t* start = memory_->bytes.get();
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    // The pointer is compared with the end before subtracting, so the difference is never
    // negative. A pointer at the very end passes only with 0 bytes.
    return p >= start && p <= start + memory_->size && bytes <= static_cast<uint32_t>(start + memory_->size - p);
}

HRESULT SoundBuffer::Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes)
{
    if (!first || !InsideMemory(first, firstBytes))
        return DSERR_INVALIDPARAM;
    if (second && !InsideMemory(second, secondBytes))
        return DSERR_INVALIDPARAM;
    // The mixer's lock publishes the bytes written to the mixing thread.
    std::lock_guard hold(mixer_->Lock());
    // Taking and dropping the lock is the whole work here. No state changes.
    return DS_OK;
}

HRESULT SoundBuffer::Play(uint32_t reserved, uint32_t, uint32_t flags)
{
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    std::lock_guard hold(mixer_->Lock());
    // The looping flag updates even for a playing buffer. Play never rewinds; it resumes from the
    // current cursor.
    voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
    if (!voice_.playing) {
        voice_.playing = true;
        // The cursor stands on the offset it starts from: that notification
        // fires now.
        const int64_t cursor = voice_.PlayCursor();
        // Starting from cursor - 1 makes an offset exactly at the cursor fire: cursor 0 signals
        // (-1, 0].
        voice_.Notify(cursor - 1, cursor);
    }
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(uint32_t position)
{
    if (position >= memory_->size)
        return DSERR_INVALIDPARAM;
    std::lock_guard hold(mixer_->Lock());
    // The offset rounds down to a whole frame. The clamp covers a trailing partial frame: size 10,
    // align 4, offset 9 gives frame 2, clamped to 1.
    const uint64_t frame = std::min(position / memory_->format.nBlockAlign, memory_->frames - 1);
    voice_.position = frame << 32;
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX*)
{
    return DSERR_INVALIDCALL;
}

HRESULT SoundBuffer::SetVolume(int32_t volume)
{
    if (!(flags_ & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard hold(mixer_->Lock());
    voice_.volume = volume;
    // Gain is computed here once. The mixer reads only gain, never volume.
    voice_.gain = GainOfVolume(volume);
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(uint32_t frequency)
{
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL becomes the format's rate before the range check.
    if (frequency == DSBFREQUENCY_ORIGINAL)
        frequency = memory_->format.nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard hold(mixer_->Lock());
    voice_.frequency = frequency;
    return DS_OK;
}

HRESULT SoundBuffer::Stop()
{
    std::lock_guard hold(mixer_->Lock());
    if (voice_.playing) {
        voice_.playing = false;
        // Stop events fire only on a real stop. The position is kept, so Play resumes there.
        voice_.NotifyStop();
    }
    return DS_OK;
}

HRESULT SoundBuffer::Restore()
{
    std::lock_guard hold(mixer_->Lock());
    // Restoring a buffer that is not lost simply succeeds.
    if (voice_.lost && !voice_.restorable)
        return DSERR_BUFFERLOST;
    voice_.lost = false;
    return DS_OK;
}

HRESULT SoundBuffer::SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions)
{
    if (count > 0 && !positions)
        return DSERR_INVALIDPARAM;
    std::vector<Notification> notifications;
    notifications.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const DSBPOSITIONNOTIFY& p = positions[i];
        // Every entry is checked before anything changes, so one bad entry leaves the old list in
        // place. The stop offset is allowed past the end.
        if (!p.hEventNotify || (p.dwOffset >= memory_->size && p.dwOffset != DSBPN_OFFSETSTOP))
            return DSERR_INVALIDPARAM;
        notifications.push_back({p.dwOffset, p.hEventNotify});
    }
    std::lock_guard hold(mixer_->Lock());
    // The list cannot change while playing. Otherwise it is replaced whole, and a count of 0
    // clears it.
    if (voice_.playing)
        return DSERR_INVALIDCALL;
    voice_.notifications = std::move(notifications);
    return DS_OK;
}

} // namespace dsound
