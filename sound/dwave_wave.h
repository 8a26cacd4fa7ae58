#pragma once

#include "sound/dwave_riff.h"

namespace dbtl {

// A RIFF WAVE file: the "fmt " and "data" chunks, wherever they stand among
// the chunks, the data read straight from the file.
class WaveDecoder : public RiffDecoder {
public:
    bool Open(DData& stream) override;

private:
    std::int32_t _ReadData(std::uint8_t* buffer, std::uint32_t n) override;
};

} // namespace dbtl
