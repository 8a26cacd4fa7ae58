#pragma once

#include "tools/ogg/ogg_vorbis_writer.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Seeds of the DWave fuzz target, made by our own writers: Ogg Vorbis files
// (one link, and a chain whose second link changes format) and MPEG audio
// built frame by frame (an ID3v2 tag, a Xing frame, Layer III frames of
// random main data, a trailing "TAG").
namespace dwave_seeds {

inline tools::OggVorbisLink ToneLink(int channels, int rate, int frames)
{
    tools::OggVorbisLink link;
    link.channels = channels;
    link.rate = rate;
    link.quality = 0.0f;
    for (int i = 0; i < frames * channels; ++i)
        link.samples.push_back(static_cast<std::int16_t>(9000 * std::sin(i * 0.031)));
    return link;
}

inline std::string OggSeed(const std::vector<tools::OggVorbisLink>& links)
{
    std::string file;
    std::string error;
    tools::WriteOggVorbis(links, file, error);
    return file;
}

inline void PutBigEndian(std::string& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: 417-byte frames.
inline std::string MpegSeed()
{
    constexpr std::size_t kFrameBytes = 417;
    constexpr std::size_t kSideInfoEnd = 4 + 32;
    constexpr int kFrames = 8;
    std::mt19937 random(7);
    std::string out = std::string("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');

    std::string xing(kFrameBytes, '\0');
    xing.replace(0, 4, "\xFF\xFB\x90\x64");
    xing.replace(kSideInfoEnd, 4, "Xing");
    PutBigEndian(xing, kSideInfoEnd + 4, 3);
    PutBigEndian(xing, kSideInfoEnd + 8, kFrames);
    PutBigEndian(xing, kSideInfoEnd + 12, kFrames * kFrameBytes);
    out += xing;

    for (int f = 0; f < kFrames; ++f) {
        std::string frame(kFrameBytes, '\0');
        frame.replace(0, 4, "\xFF\xFB\x90\x64");
        for (std::size_t i = 4; i < kFrameBytes; ++i)
            frame[i] = static_cast<char>(random());
        // main_data_begin 0, so that every frame decodes on its own.
        frame[4] = 0;
        frame[5] = static_cast<char>(frame[5] & 0x7F);
        out += frame;
    }
    return out + "TAG" + std::string(125, ' ');
}

inline std::vector<std::string> All()
{
    return {
        OggSeed({ToneLink(2, 22050, 3000)}),
        OggSeed({ToneLink(1, 11025, 1500), ToneLink(2, 44100, 1000)}),
        MpegSeed(),
    };
}

// Writes the seeds (by default those above) into every corpus directory of
// the command line that is still empty.
inline void WriteIntoEmptyCorpora(int argc, char** argv, std::vector<std::string> (*make)() = All)
{
    namespace fs = std::filesystem;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        std::error_code ignored;
        const fs::path directory = argv[i];
        if (argv[i][0] == '-' || !fs::is_directory(directory, ignored) || !fs::is_empty(directory, ignored))
            continue;
        if (seeds.empty())
            seeds = make();
        for (std::size_t s = 0; s < seeds.size(); ++s)
            std::ofstream(directory / ("seed" + std::to_string(s)), std::ios::binary) << seeds[s];
    }
}

} // namespace dwave_seeds
