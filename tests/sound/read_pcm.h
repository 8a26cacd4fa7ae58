#pragma once

#include "sound/dwave.h"

#include <cstdint>
#include <vector>

// Every PCM byte the opened wave still gives, read in pieces of `piece` bytes.
inline std::vector<uint8_t> ReadAllPcm(dbtl::DWave& wave, int32_t piece)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(piece);
    for (;;) {
        const int32_t got = wave.Read(buffer.data(), piece);
        if (got <= 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    return out;
}
