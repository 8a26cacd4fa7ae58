#pragma once

#include "platform/sound/dsound.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace dsound {

// The output format of every device: 22050 Hz, 16-bit, stereo.
constexpr uint32_t kMixRate = 22050;
constexpr uint32_t kMixChannels = 2;

// PCM bytes of a buffer, shared by the buffer and its duplicates.
struct SoundMemory {
    SoundMemory(const WAVEFORMATEX& pcm, uint32_t bytes);

    WAVEFORMATEX format;
    uint32_t size;
    // Whole frames; trailing bytes of a partial frame are never played.
    uint32_t frames;
    std::unique_ptr<uint8_t[]> bytes;
};

struct Notification {
    uint32_t offset;
    dbtl::DEvent* event;
};

// The playing state of one secondary buffer. Every field is read and written
// under the mixer's lock only.
struct Voice {
    const SoundMemory* memory = nullptr;
    // Source frames in 32.32 fixed point; the whole part stays below
    // memory->frames.
    uint64_t position = 0;
    uint32_t frequency = 0;
    int32_t volume = DSBVOLUME_MAX;
    // Linear gain in 16.16 fixed point; exactly 0 at DSBVOLUME_MIN.
    int32_t gain = 1 << 16;
    bool playing = false;
    bool looping = false;
    // A lost buffer refuses Lock until Restore brings it back; an
    // unrestorable one refuses Restore too.
    bool lost = false;
    bool restorable = true;
    std::vector<Notification> notifications;

    uint32_t PlayCursor() const;
    // Signals the events of the offsets in (after, upTo]; `after` may be -1.
    void Notify(int64_t after, int64_t upTo) const;
    void NotifyStop() const;
};

// Linear gain of an attenuation in hundredths of a decibel: 10^(v/2000) in
// 16.16 fixed point, exactly 0 at DSBVOLUME_MIN and below.
int32_t GainOfVolume(int32_t volume);

// Sums the playing voices into the device's output format. The output back
// end calls Mix from its own thread; the buffers change their voices under
// the same lock.
class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    std::mutex& Lock() { return mutex_; }

    // Caller holds the lock.
    void Add(Voice* voice);
    void Remove(Voice* voice);

    // Writes `frames` interleaved stereo frames, clipped to 16 bits.
    void Mix(int16_t* output, uint32_t frames);

    // Loses the memory of every buffer, as a device taken away does.
    void LoseBuffers(bool restorable);

private:
    std::mutex mutex_;
    std::vector<Voice*> voices_;
    std::vector<int32_t> sum_;
};

} // namespace dsound
