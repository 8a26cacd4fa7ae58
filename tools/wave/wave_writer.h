#pragma once

#include "platform/sound/dsound.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A RIFF WAVE file: a 16-byte "fmt " of the format (its tag written as
// PCM) and a "data" chunk of the bytes, padded to an even length.
std::string WavePcmFile(const WAVEFORMATEX& format, std::string_view pcm);

// A RIFF WAVE file of 16-bit PCM at `rate`: `samples` holds whole frames of
// `channels` (1 or 2) interleaved samples. Empty, with the reason in
// `error`, for another channel count, a rate of 0, samples that are not
// whole frames, or data too large for a RIFF size.
std::string Wave16File(int channels, std::uint32_t rate, const std::vector<std::int16_t>& samples,
                       std::string& error);

} // namespace tools
