#pragma once

#include "sound/dwave_riff.h"

namespace dbtl {

// The first audio stream of a RIFF AVI file: its format from the header
// list, its data from its chunks in the movie list, read chunk by chunk.
class AviDecoder : public RiffDecoder {
public:
    bool Open(DData& stream) override;
    std::uint32_t Kind() const override;
    void Rewind() override;

private:
    // The audio format of an AVI stream list whose contents the stream is
    // a window onto.
    bool _ReadAudioStreamFormat(DData& list);
    // The first audio stream among the lists of an AVI header list whose
    // contents the stream is a window onto: its format, and its number (its
    // place among those lists).
    bool _FindAudioStream(DData& header, int& number);
    void _FindFirstChunk();
    std::int32_t _ReadData(std::uint8_t* buffer, std::uint32_t n) override;

    // The audio chunks' id ("%02dwb" of the stream's number).
    std::uint32_t chunkId_ = 0;
    // Just past the current audio chunk (with its pad byte).
    std::int64_t nextChunk_ = 0;
    // Bytes of the current audio chunk not yet read.
    std::uint32_t chunkRemaining_ = 0;
};

} // namespace dbtl
