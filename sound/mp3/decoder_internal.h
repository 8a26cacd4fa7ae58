#pragma once

#include "sound/mp3/mpeg_audio_decoder.h"

// Routines shared between the parts of the decoder; not for its users.

namespace mpeg_audio {

// Header tables.
int BitRateKbps(int version, int layer, int bitRateIndex);
int SamplingRateHz(int version, int samplingRateIndex);

// Bytes of the frame with this header, at the sampling rate recorded at Init.
int FrameSize(const MpegAudioHeader& header, int samplingRate);

// Bytes of Layer III side information for this header.
int SideInfoSize(const MpegAudioHeader& header);

// Subbands the layer set-ups decode for the state's options and rate.
int SubbandLimit(const MpegAudioState& state);

// Synthesis (polyphase filter bank).
void BuildDctTable(MpegAudioState& state);
// Layers I and II: `lines` lines of 64 floats; `channels` interleaved
// channels in each line are synthesised into as many interleaved outputs.
void SynthesizeLines(MpegAudioState& state, const float* lines, int lineCount, int channels,
                     uint8_t* output);
// Layer III: 18 time samples of 32 subbands of one channel into output
// sample slot `slot` of `outputChannels` interleaved channels, with the
// ring of `ringIndex`.
void SynthesizeGranule(MpegAudioState& state, const float (*subbands)[32], int ringIndex,
                       int slot, int outputChannels, uint8_t* output);
// Fills `bytes` bytes of output with silence of the output's sample width.
void WriteSilence(const MpegAudioState& state, uint8_t* output, int bytes);

// Layers I and II.
void BuildLayer12Tables(MpegAudioState& state);
int InitLayer1(MpegAudioState& state);
int InitLayer2(MpegAudioState& state, const MpegAudioHeader& header);
void DecodeLayer1(MpegAudioState& state, MpegAudioFrame& frame, const uint8_t* input, uint8_t* output);
void DecodeLayer2(MpegAudioState& state, MpegAudioFrame& frame, const uint8_t* input, uint8_t* output);

// Layer III.
void BuildLayer3Tables(MpegAudioState& state);
int InitLayer3(MpegAudioState& state);
void DecodeLayer3(MpegAudioState& state, MpegAudioFrame& frame, const uint8_t* input, uint8_t* output);

} // namespace mpeg_audio
