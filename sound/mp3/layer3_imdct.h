#pragma once

#include "sound/mp3/mpeg_audio_decoder.h"

#include <xmmintrin.h>

// The IMDCTs of the Layer III hybrid filter bank, four subbands at a time,
// one per vector lane, the first lane an even subband. `lines` holds 18
// vectors, line k of the four subbands in vector k; `out` receives the 36
// windowed outputs. The state's window tables also carry the transforms'
// output scaling, the mirroring signs and the frequency inversion of the
// odd subbands.

namespace mpeg_audio {

// One 36-point IMDCT of the 18 lines, with the window of block type `type`
// (0 normal, 1 start, 3 stop).
void ImdctLong(const MpegAudioState& state, const __m128* lines, int type, __m128* out);

// Three 12-point IMDCTs of the lines in window-interleaved order (line f of
// window w at 3f + w), overlapped at outputs 6, 12 and 18.
void ImdctShort(const MpegAudioState& state, const __m128* lines, __m128* out);

} // namespace mpeg_audio
