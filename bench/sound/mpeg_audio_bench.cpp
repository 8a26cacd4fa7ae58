// Decoding 60 s of 44.1 kHz 128 kbit/s joint-stereo MPEG-1 Layer III, made
// with lame at start-up, by our decoder and by libmpg123's generic decoder
// (16-bit output both). Each reports its real-time factor; the ratio of the
// two times is the figure to watch (goal: at most 1.0).
//
// The instruction ratio comes from callgrind, one decoder per run, each run
// one iteration long (--benchmark_min_time=0.01), counting only the decoding
// calls: for ours --benchmark_filter=OurDecoder with
// --toggle-collect='MpegAudioDecoder::DecodeFrame*' and
// --toggle-collect='MpegAudioDecoder::Init*'; for the peer
// --benchmark_filter=Mpg123Generic with --toggle-collect=mpg123_open_feed,
// --toggle-collect=mpg123_feed and --toggle-collect=mpg123_decode_frame.

#include "sound/mp3/mpeg_audio_decoder.h"
#include "tests/sound/mp3_fixtures.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

// Music-like test material: chords, a sweep, noise bursts and clicks.
std::vector<int16_t> MusicLikeSignal()
{
    const auto frames = static_cast<uint32_t>(kRate * kSeconds);
    std::vector<int16_t> samples;
    samples.reserve(std::size_t{frames} * 2);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double pi = std::numbers::pi;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double sweep = 200.0 + 12000.0 * std::fmod(t / 7.0, 1.0);
        const double common = 0.12 * std::sin(2 * pi * 220 * t) + 0.08 * std::sin(2 * pi * 277 * t)
            + 0.06 * std::sin(2 * pi * 330 * t) + 0.05 * std::sin(2 * pi * sweep * t)
            + (std::fmod(t, 0.5) < 0.05 ? 0.15 * noise(random) : 0.0);
        const double left = common + 0.05 * std::sin(2 * pi * 1760 * t);
        const double right = common + 0.05 * std::sin(2 * pi * 2637 * t);
        samples.push_back(static_cast<int16_t>(left * 20000));
        samples.push_back(static_cast<int16_t>(right * 20000));
    }
    return samples;
}

std::vector<uint8_t> MakeStream()
{
    const mp3_test::TempDir dir;
    const auto wave = dir.File("in.wav");
    const auto mp3 = dir.File("out.mp3");
    mp3_test::WriteWave(wave, MusicLikeSignal(), kRate, 2);
    if (!mp3_test::Run("lame --quiet -b 128 -m j " + wave.string() + " " + mp3.string() + " >/dev/null 2>&1")) {
        return {};
    }
    return mp3_test::ReadFile(mp3);
}

const std::vector<uint8_t>& Stream()
{
    static const std::vector<uint8_t> stream = MakeStream();
    return stream;
}

void ReportRealTime(benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter(kSeconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void OurDecoder(benchmark::State& state)
{
    const auto& stream = Stream();
    if (stream.size() < 156) {
        state.SkipWithError("lame is not installed");
        return;
    }
    const auto decoder = mp3_test::NewState();
    std::vector<uint8_t> output(4608);
    for (auto _ : state) {
        MpegAudioDecoder::Init(stream.data(), *decoder, static_cast<uint32_t>(stream.size()));
        size_t position = 0;
        while (position < stream.size()) {
            MpegAudioFrame frame = mp3_test::FrameOver(stream.data() + position, stream.size() - position, output);
            if (!MpegAudioDecoder::DecodeFrame(*decoder, frame)) {
                break;
            }
            position += frame.inputBytes;
        }
        benchmark::DoNotOptimize(output.data());
    }
    ReportRealTime(state);
}

void Mpg123Generic(benchmark::State& state)
{
    const auto& stream = Stream();
    if (stream.size() < 156) {
        state.SkipWithError("lame is not installed");
        return;
    }
    int error = 0;
    mpg123_handle* handle = mpg123_new("generic", &error);
    if (handle == nullptr) {
        state.SkipWithError("libmpg123 has no generic decoder");
        return;
    }
    mpg123_param(handle, MPG123_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    mpg123_format(handle, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    for (auto _ : state) {
        mpg123_open_feed(handle);
        mpg123_feed(handle, stream.data(), stream.size());
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        for (;;) {
            const int status = mpg123_decode_frame(handle, &number, &audio, &bytes);
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
                break;
            }
            benchmark::DoNotOptimize(audio);
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    ReportRealTime(state);
}

BENCHMARK(OurDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(Mpg123Generic)->Unit(benchmark::kMillisecond);

} // namespace
