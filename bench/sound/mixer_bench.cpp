// Mixing N looping voices of one second of 22050 Hz 16-bit stereo at a
// reduced volume, against SDL_MixAudioFormat doing the same sums with its
// own volume scaling. The counter "realtime" is seconds of sound mixed per
// second of processor time (the real-time factor).

#include "platform/sound/dsound.h"
#include "platform/sound/headless_output.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Each voice's buffer holds one second, 22,050 frames.
constexpr uint32_t kRate = 22050;
// Frames per Pump call and per SDL mixing pass.
constexpr uint32_t kPeriod = 512;
// Seconds of sound in one iteration: the whole periods of one second.
constexpr double kSecondsPerIteration = static_cast<double>(kRate / kPeriod * kPeriod) / kRate;

// Interleaved stereo: left at 220 + 10 × voice Hz, right at 330 + 10 × voice Hz, amplitude 3000,
// so the voices differ.
std::vector<int16_t> Tone(uint32_t frames, int voice)
{
    std::vector<int16_t> samples(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        samples[2 * i] = static_cast<int16_t>(3000 * std::sin(2 * M_PI * (220 + 10 * voice) * t));
        samples[2 * i + 1] = static_cast<int16_t>(3000 * std::sin(2 * M_PI * (330 + 10 * voice) * t));
    }
    return samples;
}

void BM_DeviceMixer(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    auto driver = std::make_shared<dsound::HeadlessSoundDriver>();
    dsound::SelectSoundDriver(driver);
    IDirectSound* device = nullptr;
    DirectSoundCreate(nullptr, &device, nullptr);
    device->SetCooperativeLevel(reinterpret_cast<HWND>(static_cast<uintptr_t>(1)), DSSCL_PRIORITY);
    // PCM, 2 channels, 22,050 frames a second, 88,200 bytes a second, 4-byte frames of 16-bit
    // samples.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    std::vector<IDirectSoundBuffer*> buffers;
    for (int v = 0; v < voices; ++v) {
        const std::vector<int16_t> tone = Tone(kRate, v);
        // One second, 88,200 bytes, exactly the tone's size, so the n bytes locked copy the whole
        // tone.
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, kRate * 4, 0, &format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        device->CreateSoundBuffer(&desc, &buffer, nullptr);
        void* p = nullptr;
        uint32_t n = 0;
        buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        std::memcpy(p, tone.data(), n);
        buffer->Unlock(p, n, nullptr, 0);
        // -600 hundredths of a decibel, a 6 dB cut, about half amplitude, near SDL's half volume.
        buffer->SetVolume(-600);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(buffer);
    }
    dsound::HeadlessOutput* output = driver->Output();
    for (auto _ : state) {
        // 43 periods of 512 frames, 22,016 of the 22,050 frames, as kSecondsPerIteration counts.
        for (uint32_t done = 0; done + kPeriod <= kRate; done += kPeriod)
            benchmark::DoNotOptimize(output->Pump(kPeriod));
    }
    // An iteration-invariant rate multiplies by iterations and divides by elapsed time, giving
    // seconds of sound per second.
    state.counters["realtime"] = benchmark::Counter(kSecondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
    for (IDirectSoundBuffer* b : buffers)
        b->Release();
    device->Release();
    dsound::SelectSoundDriver(nullptr);
}

void BM_SdlMixAudioFormat(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    std::vector<std::vector<int16_t>> tones;
    for (int v = 0; v < voices; ++v)
        tones.push_back(Tone(kRate, v));
    std::vector<int16_t> out(kPeriod * 2);
    constexpr int kVolume = SDL_MIX_MAXVOLUME / 2;
    for (auto _ : state) {
        for (uint32_t done = 0; done + kPeriod <= kRate; done += kPeriod) {
            // Cleared every period because SDL_MixAudioFormat adds into the destination.
            std::fill(out.begin(), out.end(), 0);
            // done + 512 never exceeds 22,050, so the source stays inside the tone; kPeriod × 4 is
            // the length in bytes.
            for (const auto& tone : tones)
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                                   reinterpret_cast<const Uint8*>(tone.data() + 2 * done), AUDIO_S16SYS,
                                   kPeriod * 4, kVolume);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["realtime"] = benchmark::Counter(kSecondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_DeviceMixer)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlMixAudioFormat)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
