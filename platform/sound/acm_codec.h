#pragma once

#include "platform/sound/dsound.h"

#include <cstdint>
#include <memory>

namespace acm {

// A decoder of one compressed format into 16-bit PCM, block by block.
class BlockDecoder {
public:
    virtual ~BlockDecoder() = default;

    uint16_t Channels() const { return channels_; }
    uint32_t Rate() const { return rate_; }
    uint16_t BlockAlign() const { return blockAlign_; }
    // PCM bytes of one decoded block.
    uint32_t PcmBlockBytes() const { return samplesPerBlock_ * channels_ * 2u; }

    // Decodes one block of BlockAlign() bytes into PcmBlockBytes() bytes of
    // interleaved samples; false when the block is malformed.
    virtual bool Decode(const uint8_t* block, int16_t* pcm) const = 0;

protected:
    BlockDecoder(const WAVEFORMATEX& format, uint32_t samplesPerBlock)
        : channels_(format.nChannels), rate_(format.nSamplesPerSec), blockAlign_(format.nBlockAlign),
          samplesPerBlock_(samplesPerBlock)
    {
    }

private:
    uint16_t channels_;
    uint32_t rate_;
    uint16_t blockAlign_;
    uint32_t samplesPerBlock_;
};

// A decoder for the format with its cbSize extra bytes; null when the tag is
// not one we convert or the format is inconsistent.
std::unique_ptr<BlockDecoder> MakeDecoder(const WAVEFORMATEX& format);

std::unique_ptr<BlockDecoder> MakeImaAdpcmDecoder(const WAVEFORMATEX& format);
std::unique_ptr<BlockDecoder> MakeMsAdpcmDecoder(const WAVEFORMATEX& format);
std::unique_ptr<BlockDecoder> MakeG711Decoder(const WAVEFORMATEX& format);

// The cbSize extra bytes that follow a format.
inline const uint8_t* ExtraBytes(const WAVEFORMATEX& format)
{
    return reinterpret_cast<const uint8_t*>(&format) + sizeof(WAVEFORMATEX);
}

inline uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline int16_t ReadS16(const uint8_t* p)
{
    return static_cast<int16_t>(ReadU16(p));
}

} // namespace acm
