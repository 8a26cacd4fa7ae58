#pragma once

#include "platform/sound/dsound.h"

#include <cstdint>
#include <string>

namespace tools {

// A sound file as DWave decodes it.
struct DecodedSound {
    std::uint32_t kind = 0;
    WAVEFORMATEX format{};
    std::uint32_t pcmLength = 0;
    // Every PCM byte that reading gave before its end.
    std::string pcm;
};

// Opens the file (UTF-8 path) through DWave and reads its PCM whole. False,
// with the reason in `error`, when the file cannot be opened or is not a
// sound DWave reads.
bool DecodeSoundFile(const std::string& path, DecodedSound& sound, std::string& error);

} // namespace tools
