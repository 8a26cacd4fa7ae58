/*
 * Sums the playing voices of secondary buffers into 16-bit stereo output at kMixRate. Mixer::Mix
 * holds the mixer's mutex, zeroes a 32-bit sum buffer, runs MixVoice for each playing voice and
 * clamps the sums to 16 bits. MixVoice cuts each request into runs that stop at the buffer's end,
 * so MixRun can interpolate without bounds checks. After each run it signals the notifications for
 * the bytes the play cursor crossed. At the end of the buffer it wraps a looping voice, or stops
 * and rewinds any other.
 */
#include "platform/sound/mixer.h"

#include "base/dbtl/devent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dsound {

// frames rounds down, so a trailing partial frame is dropped: 10 bytes at block align 4 give 2
// frames. nBlockAlign must be nonzero.
SoundMemory::SoundMemory(const WAVEFORMATEX& pcm, uint32_t bytesInBuffer)
    : format(pcm), size(bytesInBuffer), frames(bytesInBuffer / pcm.nBlockAlign), bytes(new uint8_t[bytesInBuffer])
{
    // A new buffer holds silence: unsigned 8-bit samples are centred on 128.
    std::memset(bytes.get(), pcm.wBitsPerSample == 8 ? 0x80 : 0, size);
}

uint32_t Voice::PlayCursor() const
{
    // The whole part of the 32.32 position is the frame index, and block align turns it into a
    // byte offset: frame 3.5 at 4 bytes per frame gives 12.
    return static_cast<uint32_t>(position >> 32) * memory->format.nBlockAlign;
}

void Voice::Notify(int64_t after, int64_t upTo) const
{
    for (const Notification& n : notifications) {
        // The interval is half-open. An offset equal to `after` was signalled by the previous call
        // ending there, so it is not signalled twice. Stop entries are left to NotifyStop.
        if (n.offset != DSBPN_OFFSETSTOP && after < n.offset && n.offset <= upTo)
            n.event->Set();
    }
}

void Voice::NotifyStop() const
{
    for (const Notification& n : notifications) {
        if (n.offset == DSBPN_OFFSETSTOP)
            n.event->Set();
    }
}

int32_t GainOfVolume(int32_t volume)
{
    if (volume <= DSBVOLUME_MIN)
        return 0;
    if (volume >= DSBVOLUME_MAX)
        return 1 << 16;
    // Example: -600 gives 65536 x 10^-0.3, about 32846, which is roughly half gain.
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

namespace {

template <int Bits>
int32_t Sample(const uint8_t* p)
{
    if constexpr (Bits == 8) {
        // Unsigned 8-bit is recentred and scaled to the 16-bit range: 0 becomes -32768 and 255
        // becomes 32512.
        return (static_cast<int32_t>(*p) - 128) * 256;
    } else {
        int16_t s;
        // memcpy reads a sample that may be unaligned, in native byte order.
        std::memcpy(&s, p, sizeof s);
        return s;
    }
}

// Mixes `count` output frames of one voice, interpolating linearly between
// source frames, and advances its position. The caller has made sure the
// position stays below the buffer's end except after the last frame.
template <int Bits, int Channels>
void MixRun(Voice& voice, int32_t* sum, uint32_t count, uint64_t step)
{
    constexpr uint32_t kBytesPerFrame = Channels * Bits / 8;
    const uint8_t* base = voice.memory->bytes.get();
    const uint64_t frames = voice.memory->frames;
    const int32_t gain = voice.gain;
    uint64_t position = voice.position;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t index = position >> 32;
        // On the last frame, interpolation goes toward frame 0 when looping; otherwise it holds
        // the last frame.
        const uint64_t next = index + 1 < frames ? index + 1 : (voice.looping ? 0 : index);
        // The top 15 fraction bits keep (difference x fraction) within int32: 65535 x 32767 is
        // still below 2^31.
        const int32_t fraction = static_cast<int32_t>((position >> 17) & 0x7FFF);
        const uint8_t* a = base + index * kBytesPerFrame;
        const uint8_t* b = base + next * kBytesPerFrame;
        const int32_t left0 = Sample<Bits>(a);
        const int32_t left1 = Sample<Bits>(b);
        const int32_t left = left0 + (((left1 - left0) * fraction) >> 15);
        int32_t right = left;
        if constexpr (Channels == 2) {
            const int32_t right0 = Sample<Bits>(a + Bits / 8);
            const int32_t right1 = Sample<Bits>(b + Bits / 8);
            right = right0 + (((right1 - right0) * fraction) >> 15);
        }
        // A gain of 1 << 16 passes the sample unchanged. Mono writes the same value to both
        // channels.
        sum[2 * i] += (left * gain) >> 16;
        sum[2 * i + 1] += (right * gain) >> 16;
        position += step;
    }
    voice.position = position;
}

void MixFrames(Voice& voice, int32_t* sum, uint32_t count, uint64_t step)
{
    // A silent voice skips reading samples but still advances, so its cursor and notifications
    // keep time as if it had played.
    if (voice.gain == 0) {
        voice.position += count * step;
        return;
    }
    const bool wide = voice.memory->format.wBitsPerSample == 16;
    const bool stereo = voice.memory->format.nChannels == 2;
    if (wide)
        stereo ? MixRun<16, 2>(voice, sum, count, step) : MixRun<16, 1>(voice, sum, count, step);
    else
        stereo ? MixRun<8, 2>(voice, sum, count, step) : MixRun<8, 1>(voice, sum, count, step);
}

void MixVoice(Voice& voice, int32_t* sum, uint32_t count)
{
    const uint64_t end = static_cast<uint64_t>(voice.memory->frames) << 32;
    // The step is source frames per output frame in 32.32: 11025 Hz gives 0.5, or 1 << 31.
    const uint64_t step = (static_cast<uint64_t>(voice.frequency) << 32) / kMixRate;
    uint32_t done = 0;
    while (done < count && voice.playing) {
        // This is the number of output frames until the position reaches or passes the end,
        // rounded up. With end 10.0, position 9.0 and step 0.5 it gives 2, and 2 frames land
        // exactly on 10.0.
        const uint64_t untilEnd = (end - voice.position + step - 1) / step;
        const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(count - done, untilEnd));
        const int64_t before = voice.PlayCursor();
        MixFrames(voice, sum + 2 * done, run, step);
        done += run;
        // The run stopped short of the end only because the request ran out, so just the bytes
        // crossed are notified.
        if (voice.position < end) {
            voice.Notify(before, voice.PlayCursor());
            continue;
        }
        // Notifying up to size also covers offsets in a trailing partial frame, which the cursor
        // never reaches.
        voice.Notify(before, voice.memory->size);
        if (voice.looping) {
            // The modulo keeps the fractional overshoot. Notifying from -1 includes offset 0 after
            // the wrap.
            voice.position %= end;
            voice.Notify(-1, voice.PlayCursor());
        } else {
            voice.playing = false;
            // Clearing playing ends the while loop. The rest of the output stays as it was summed.
            voice.position = 0;
            voice.NotifyStop();
        }
    }
}

} // namespace

void Mixer::Add(Voice* voice)
{
    voices_.push_back(voice);
}

void Mixer::Remove(Voice* voice)
{
    // Erase-remove drops every entry of this pointer.
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void Mixer::LoseBuffers(bool restorable)
{
    // Unlike Add and Remove, this takes the lock itself.
    std::lock_guard hold(mutex_);
    for (Voice* voice : voices_) {
        voice->lost = true;
        voice->restorable = restorable;
    }
}

void Mixer::Mix(int16_t* output, uint32_t frames)
{
    std::lock_guard hold(mutex_);
    // assign zeroes the sums for exactly this request and keeps the vector's capacity across
    // calls.
    sum_.assign(static_cast<size_t>(frames) * kMixChannels, 0);
    for (Voice* voice : voices_) {
        if (voice->playing)
            MixVoice(*voice, sum_.data(), frames);
    }
    // Each output sample is clamped to the int16 range.
    for (size_t i = 0; i < sum_.size(); ++i)
        output[i] = static_cast<int16_t>(std::clamp(sum_[i], -32768, 32767));
}

} // namespace dsound
