#pragma once

#include "sound/mp3/bit_reader.h"

#include <cstdint>

namespace mpeg_audio {

// Decodes the Huffman-coded spectral values of one channel and granule into
// `lines` (576 entries). Region ends and the count-1 limit are in lines;
// `endBit` is the end of the channel's part 2 and 3 data. Returns the number
// of lines up to the last non-zero one, or -1 when the big values ran past
// `endBit` (damaged data).
struct HuffmanRegions {
    int tableSelect[3];
    int regionEnd[3];   // region 2 ends at the end of the big values
    int count1Table;    // 0 table A, 1 table B
    int lineLimit;      // no line at or above it is decoded
};

int DecodeHuffman(BitReader& reader, size_t endBit, const HuffmanRegions& regions, int32_t* lines);

} // namespace mpeg_audio
