#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/rcptr.h"
#include "sound/dgame_mp3.h"
#include "sound/dwave_decoder.h"
#include "sound/dwave_output_block.h"

#include <cstdint>

namespace dbtl {

// MPEG audio: the frames DgameMp3 locates in the file, read a block of
// encoded bytes at a time and decoded one frame per refill.
class MpegDecoder : public DWaveDecoder {
public:
    bool Open(DData& stream) override;
    std::uint32_t Kind() const override;
    std::int32_t Read(std::uint8_t* buffer, std::uint32_t n) override;
    void Rewind() override;

private:
    // Refills the output block: 1 refilled, 0 the data has ended, -1 the
    // encoded bytes could not be read.
    int _DecodeNextFrame();
    // After a failed frame: past the bytes held, to where the next frame may
    // start.
    void _SkipToNextFrame();

    // A window onto the frames, from the first to the end of the data.
    DData stream_;
    DgameMp3 mp3_;
    // Encoded bytes in all, and those not yet read since the last Rewind.
    std::uint32_t sourceLength_ = 0;
    std::uint32_t sourceRemaining_ = 0;
    rcptr<std::uint8_t> sourceBlock_;
    std::uint32_t sourceBlockSize_ = 0;
    // Encoded bytes in the source block not yet decoded, and where they start.
    std::uint32_t inputHeld_ = 0;
    std::uint32_t inputOffset_ = 0;
    DWaveOutputBlock output_;
};

} // namespace dbtl
