#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One logical stream of an Ogg Vorbis file.
struct OggVorbisLink {
    int channels = 2;
    int rate = 44100;
    // 16-bit samples, channels interleaved.
    std::vector<std::int16_t> samples;
    // Variable-bit-rate quality, -0.1 (smallest) to 1.0 (best).
    float quality = 0.4f;
    // "NAME=value" texts.
    std::vector<std::string> comments;
};

// Encodes the links one after another, each a logical stream with its own
// headers and serial number (more than one makes a chained file). The same
// links give the same bytes. False, with the reason in `error`, when a link
// is empty, its samples are not whole frames, or the encoder refuses its
// channels, rate or quality.
bool WriteOggVorbis(const std::vector<OggVorbisLink>& links, std::string& file, std::string& error);

} // namespace tools
