#pragma once

#include "riff_writer.h"
#include "sound/dwave.h"

#include <gtest/gtest.h>

#include <cstdint>

// A compressed sound opened from memory under `name` and made ready to
// decode; `ok` when both steps succeeded.
struct DecodingWave {
    DecodingWave(const riff::Bytes& file, const char* name)
    {
        dbtl::DData source;
        EXPECT_TRUE(riff::OpenMemory(source, file, name));
        ok = wave.Open(source) && wave.BeginDecode();
    }

    dbtl::DWave wave;
    bool ok = false;
};

// The format a decoder gives: 16-bit PCM of the stream's channels and rate.
inline void ExpectDecodedFormat(const WAVEFORMATEX& f, int channels, int rate, uint16_t blockAlign,
    uint32_t bytesPerSecond)
{
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, channels);
    EXPECT_EQ(f.nSamplesPerSec, static_cast<uint32_t>(rate));
    EXPECT_EQ(f.nBlockAlign, blockAlign);
    EXPECT_EQ(f.nAvgBytesPerSec, bytesPerSecond);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.cbSize, 18);
}
