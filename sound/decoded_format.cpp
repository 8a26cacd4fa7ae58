/*
 * Builds the decoded PCM format and clamps byte counts for the decoded sources; both take wide
 * inputs, so out-of-range values are refused or clamped before anything narrows to 32 bits.
 */
#include "sound/decoded_format.h"

#include <algorithm>

namespace dbtl {

namespace {
constexpr std::uint16_t kDecodedBits = 16;
constexpr std::uint16_t kDecodedExtraSize = 18;
} // namespace

bool MakeDecodedFormat(std::int64_t channels, std::int64_t rate, WAVEFORMATEX& format)
{
    if (channels < 1 || channels > 2 || rate < DSBFREQUENCY_MIN || rate > DSBFREQUENCY_MAX)
        return false;
    format = WAVEFORMATEX{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(channels);
    format.nSamplesPerSec = static_cast<std::uint32_t>(rate);
    format.wBitsPerSample = kDecodedBits;
    // Example: 2 channels give block align 4; at 44100 Hz the average is 176400 bytes a second.
    format.nBlockAlign = static_cast<std::uint16_t>(format.nChannels * kDecodedBits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = kDecodedExtraSize;
    return true;
}

std::uint32_t SaturatedByteCount(std::uint64_t units, std::uint32_t unitBytes)
{
    // A zero unit size would divide by zero; it gives 0 bytes.
    if (unitBytes == 0)
        return 0;
    // Example: unitBytes 4 caps units at 1073741823, giving 4294967292 bytes instead of a wrapped
    // count.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(units, UINT32_MAX / unitBytes)) * unitBytes;
}

} // namespace dbtl
