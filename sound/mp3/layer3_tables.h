#pragma once

#include "sound/mp3/mpeg_audio_decoder.h"

namespace mpeg_audio {

// Scale-factor band boundaries by version row (0 MPEG-1, 1 MPEG-2, 2 MPEG 2.5)
// and sampling-rate index.
const ScaleBandTable& ScaleBands(int version, int samplingRateIndex);

// Pre-emphasis added to the scale factors of long bands 0..21.
inline constexpr int8_t kPreEmphasis[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

} // namespace mpeg_audio
