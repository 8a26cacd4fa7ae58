// Sound device: PCM formats: which ones play, one made from channels, rate and bits, the mix format, compare and copy.

#include "platform/sound/pcm_format.h"

#include "platform/sound/mixer.h"

#include <algorithm>
#include <cstring>

namespace dsound {

bool IsPlayablePcm(const WAVEFORMATEX& format)
{
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return false;
    if (format.nChannels < 1 || format.nChannels > 2)
        return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16)
        return false;
    // For example, stereo 16-bit needs a block align of 4.
    if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8)
        return false;
    if (format.nSamplesPerSec < DSBFREQUENCY_MIN || format.nSamplesPerSec > DSBFREQUENCY_MAX)
        return false;
    // For example, 22050 Hz at block align 4 needs 88200 bytes per second.
    return format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

WAVEFORMATEX PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    // Integer division: mono 8-bit gives 1 and stereo 16-bit gives 4.
    format.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

WAVEFORMATEX MixFormat()
{
    return PcmFormat(kMixChannels, kMixRate, 16);
}

bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b)
{
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
           a.nAvgBytesPerSec == b.nAvgBytesPerSec && a.nBlockAlign == b.nBlockAlign &&
           a.wBitsPerSample == b.wBitsPerSample;
}

HRESULT CopyFormat(const WAVEFORMATEX& format, WAVEFORMATEX* copy, uint32_t size, uint32_t* written)
{
    // A null copy is a size query, which needs `written`.
    if (!copy) {
        if (!written)
            return DSERR_INVALIDPARAM;
        *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    // A size smaller than the struct gets only the leading bytes. No more than
    // sizeof(WAVEFORMATEX) is ever written.
    const uint32_t copied = std::min<uint32_t>(size, sizeof(WAVEFORMATEX));
    std::memcpy(copy, &format, copied);
    if (written)
        *written = copied;
    return DS_OK;
}

} // namespace dsound
