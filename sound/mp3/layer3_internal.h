#pragma once

#include "sound/mp3/mpeg_audio_decoder.h"

// The Layer III stages after the Huffman decoding. `granule` is the index of
// the spectral buffers in use (0 or 1), `sideGranule` the granule of the side
// information and scale factors (always 0 for MPEG-2 and 2.5).

namespace mpeg_audio {

// Scale factors of short blocks follow the 22 of the long bands.
inline constexpr int kShortBase = 22;

// A granule channel of short blocks only (a mixed block has long ones too).
inline bool IsShort(const GranuleChannelInfo& info)
{
    return info.windowSwitching && info.blockType == 2;
}

// Lines of a channel's long part in a mixed block.
int MixedLongLines(const MpegAudioState& state);

// state.quantized (the channel's decoded integers, `lines` of them in bit
// stream order) into the float spectrum samples[channel][granule], short
// blocks reordered into window-interleaved order; sets the non-zero count.
void Requantise(MpegAudioState& state, int granule, int sideGranule, int channel, int lines);

void ProcessStereo(MpegAudioState& state, int granule, int sideGranule);

void AliasReduce(MpegAudioState& state, int granule, int sideGranule, int channel);

// Hybrid filter bank, frequency inversion and synthesis of the granule into
// the output, for the channels the output option asks for.
void TransformGranule(MpegAudioState& state, int granule, int sideGranule, uint8_t* output);

void BuildImdctTables(MpegAudioState& state);

} // namespace mpeg_audio
