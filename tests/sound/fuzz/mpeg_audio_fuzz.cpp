// Frame decoding of arbitrary bytes: the first byte picks the options, the
// rest is the stream. Frames are decoded until one fails, then the search
// moves on by a byte, as a player resynchronising would.

#include "sound/mp3/mpeg_audio_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    static auto state = std::make_unique<MpegAudioState>();
    *state = MpegAudioState{};
    MpegAudioDecoder::BuildTables(*state);
    state->reduction = data[0] % 3;
    state->outputOption = (data[0] >> 2) & 0x0B;
    if (data[0] & 0x80) {
        state->frequencyLimit = 8000;
    }
    std::vector<uint8_t> stream(data + 1, data + size);

    std::vector<uint8_t> first(stream);
    first.resize(std::max<size_t>(first.size(), 156));
    if (!MpegAudioDecoder::Init(first.data(), *state, static_cast<uint32_t>(first.size()))) {
        return 0;
    }
    std::vector<uint8_t> output(static_cast<size_t>(state->outputBytesPerFrame));
    size_t position = 0;
    int failures = 0;
    while (position < stream.size() && failures < 64) {
        MpegAudioFrame frame{};
        frame.input = stream.data() + position;
        frame.inputBytes = static_cast<uint32_t>(stream.size() - position);
        frame.output = output.data();
        frame.outputBytes = static_cast<uint32_t>(output.size());
        if (MpegAudioDecoder::DecodeFrame(*state, frame)) {
            position += frame.inputBytes;
        } else {
            ++position;
            ++failures;
        }
    }
    return 0;
}
