// Compression manager: the A-law and mu-law (G.711) decoders.

#include "platform/sound/acm_codec.h"

#include "platform/sound/msacm.h"

namespace acm {

namespace {

// ITU-T G.711 expansion to 16-bit linear samples.
int16_t ALawToLinear(uint8_t code)
{
    // Traced for code 0xD5: the XOR gives 0x80, so segment 0 and value 0 + 8, and bit 7 set keeps
    // it positive, giving +8.
    code ^= 0x55;
    int32_t value = (code & 0x0F) << 4;
    const int32_t segment = (code & 0x70) >> 4;
    // Higher segments add 0x108 and then shift; segment 7 with low bits 15 gives (240 + 264) << 6
    // = 32256.
    if (segment == 0)
        value += 8;
    else
        value = (value + 0x108) << (segment - 1);
    return static_cast<int16_t>((code & 0x80) ? value : -value);
}

int16_t MuLawToLinear(uint8_t code)
{
    // Code 0xFF inverts to 0, giving (0 + 0x84) << 0 minus 0x84 = 0.
    code = static_cast<uint8_t>(~code);
    const int32_t value = (((code & 0x0F) << 3) + 0x84) << ((code & 0x70) >> 4);
    return static_cast<int16_t>((code & 0x80) ? 0x84 - value : value - 0x84);
}

// One byte a sample: a block is one frame.
class G711Decoder : public BlockDecoder {
public:
    G711Decoder(const WAVEFORMATEX& format, bool aLaw) : BlockDecoder(format, 1)
    {
        // All 256 codes are expanded once here, so Decode is one lookup per sample and cannot
        // fail.
        for (uint32_t code = 0; code < 256; ++code)
            table_[code] = aLaw ? ALawToLinear(static_cast<uint8_t>(code)) : MuLawToLinear(static_cast<uint8_t>(code));
    }

    bool Decode(const uint8_t* block, int16_t* pcm) const override
    {
        for (uint32_t c = 0; c < Channels(); ++c)
            pcm[c] = table_[block[c]];
        return true;
    }

private:
    int16_t table_[256];
};

} // namespace

std::unique_ptr<BlockDecoder> MakeG711Decoder(const WAVEFORMATEX& format)
{
    if (format.nChannels < 1 || format.nChannels > 2 || format.wBitsPerSample != 8 || format.nSamplesPerSec == 0 ||
        format.nBlockAlign != format.nChannels)
        return nullptr;
    // Any tag but A-law gets the mu-law table; MakeDecoder sends only the two G.711 tags here.
    return std::make_unique<G711Decoder>(format, format.wFormatTag == WAVE_FORMAT_ALAW);
}

} // namespace acm
