#pragma once

#include "sound/dgame_vorbis.h"
#include "sound/dwave_decoder.h"

#include <cstdint>

namespace dbtl {

// Ogg Vorbis, decoded by DgameVorbis. Its length counts only the links in
// the first link's format and the library finds where the data ends, so the
// length does not cut the reads.
class VorbisDecoder : public DWaveDecoder {
public:
    bool Open(DData& stream) override;
    std::uint32_t Kind() const override;
    bool LengthBoundsReads() const override { return false; }
    std::int32_t Read(std::uint8_t* buffer, std::uint32_t n) override;
    void Rewind() override;

private:
    DgameVorbis vorbis_;
};

} // namespace dbtl
