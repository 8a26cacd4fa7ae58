#pragma once

#include "platform/sound/dsound.h"

namespace dsound {

// Whether a secondary buffer can play the format: PCM, 1 or 2 channels, 8 or
// 16 bits, a block align of channels x bytes per sample, an average byte rate
// of rate x block align and a rate within the device's frequency range.
bool IsPlayablePcm(const WAVEFORMATEX& format);

// A PCM format: block align and average byte rate follow from the channels,
// rate and bits per sample.
WAVEFORMATEX PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

// The device's own format: 22050 Hz, 16-bit, stereo PCM.
WAVEFORMATEX MixFormat();

bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b);

// A buffer's GetFormat: copies up to `size` bytes of `format` to `copy`;
// `written` gets the bytes copied or, with a null copy, the bytes needed.
HRESULT CopyFormat(const WAVEFORMATEX& format, WAVEFORMATEX* copy, uint32_t size, uint32_t* written);

} // namespace dsound
