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
// `steps` rows of 32 subband samples per channel, `channels` (1 or 2)
// channels whose rows start `channelStride` floats apart, synthesised into
// as many interleaved output channels.
void Synthesize(MpegAudioState& state, const float* rows, int channelStride, int steps, int channels,
                uint8_t* output);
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
