#pragma once

#include "platform/sound/dsound.h"

#include <cstdint>

namespace dbtl {

// The 16-bit PCM format the Ogg Vorbis and MPEG audio sources deliver:
// block align = channels x 2, average bytes = rate x block align, extra
// format size 18. False, with the format untouched, for a channel count
// outside 1-2 or a rate the sound device cannot play: checked before any
// arithmetic, so a hostile stream cannot make a format that wraps.
bool MakeDecodedFormat(std::int64_t channels, std::int64_t rate, WAVEFORMATEX& format);

// units x unitBytes as a 32-bit byte count, saturated at the last whole unit
// below 2^32 instead of wrapping.
std::uint32_t SaturatedByteCount(std::uint64_t units, std::uint32_t unitBytes);

} // namespace dbtl
