#pragma once

#include "sound/mp3/mpeg_audio_decoder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Helpers of the MPEG audio tests: test signals, encoders run at test time,
// our decoder over a whole stream and the reference decoder (libmpg123).
namespace mp3_test {

// A temporary directory removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path File(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A few seconds of tones, a sweep, noise bursts and clicks (which make the
// encoders switch to short blocks), channels related but not equal.
std::vector<int16_t> TestSignal(int rate, int channels, double seconds);

void WriteWave(const std::filesystem::path& path, const std::vector<int16_t>& samples, int rate, int channels);
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
bool HaveProgram(const std::string& name);
// Runs a shell command line; true when it exits with 0.
bool Run(const std::string& command);

struct Decoded {
    std::vector<int16_t> samples;   // interleaved
    int channels = 0;
    int rate = 0;
    int frames = 0;
    std::vector<size_t> offsets;    // of every decoded frame in the stream
};

// Zero-filled, tabled state block.
std::unique_ptr<MpegAudioState> NewState();

// The descriptor of one DecodeFrame call: inputBytes bytes at input, and the
// whole of output as room.
inline MpegAudioFrame FrameOver(const uint8_t* input, size_t inputBytes, std::vector<uint8_t>& output)
{
    MpegAudioFrame frame{};
    frame.input = input;
    frame.inputBytes = static_cast<uint32_t>(inputBytes);
    frame.output = output.data();
    frame.outputBytes = static_cast<uint32_t>(output.size());
    return frame;
}

// Our decoder over a whole stream from its first frame sync, one frame per
// call, until a frame does not decode.
Decoded DecodeWithOurs(const std::vector<uint8_t>& stream, uint32_t outputOption = 0, int reduction = 0);

// The reference decoder's float output scaled to 16-bit units, with the
// info frame decoded as audio and no gapless trimming.
struct Reference {
    std::vector<float> samples;
    int channels = 0;
    int rate = 0;
};
std::optional<Reference> DecodeWithReference(const std::filesystem::path& path);

struct Difference {
    double rms = 0;
    double max = 0;
    size_t compared = 0;
};
Difference Compare(const std::vector<int16_t>& ours, const std::vector<float>& reference);

} // namespace mp3_test
