/*
 * Opens a RIFF WAVE file. It looks for the "fmt " chunk and then the "data" chunk, each walk
 * starting at the first chunk. PCM data is read as it is stored, with its length in bytes. Any
 * other format must hold all of its extra bytes and is handed to the conversion check.
 */
#include "sound/dwave_wave.h"

#include "sound/fourcc.h"

namespace dbtl {

bool WaveDecoder::Open(DData& stream)
{
    // Both chunks are looked for from the first chunk on, after the RIFF
    // header.
    constexpr std::int64_t kFirstChunk = 12;
    std::uint32_t size = 0;
    if (!_OpenStream(stream) || !stream_.Seek(kFirstChunk, DData::kBegin) ||
        !_FindChunk(0, FourCC("fmt "), stream_, size) || !_ReadFormatChunk(stream_, size))
        return false;
    const WAVEFORMATEX& stored = _StoredFormat();
    const bool pcm = stored.wFormatTag == WAVE_FORMAT_PCM;
    if (pcm) {
        // Only the PCM fields are copied, so `cbSize` stays 0 whatever the chunk held.
        format = WAVEFORMATEX{};
        format.wFormatTag = stored.wFormatTag;
        format.nChannels = stored.nChannels;
        format.nSamplesPerSec = stored.nSamplesPerSec;
        format.nAvgBytesPerSec = stored.nAvgBytesPerSec;
        format.nBlockAlign = stored.nBlockAlign;
        format.wBitsPerSample = stored.wBitsPerSample;
    } else if (!_StoredFormatIsWhole()) {
        return false;
    }
    // The data chunk may come before the format chunk, so the walk starts again from the first
    // chunk.
    if (!stream_.Seek(kFirstChunk, DData::kBegin) || !_FindChunk(0, FourCC("data"), stream_, size))
        return false;
    const std::uint32_t present = _PresentBytes(size);
    // `_FindChunk` has left the stream at the first data byte, which Rewind later seeks back to.
    dataStart_ = stream_.Tell();
    if (pcm) {
        // This is the bytes actually present, which may be fewer than the chunk claims.
        pcmLength = present;
        return true;
    }
    sourceLength_ = present;
    return _CheckAcm();
}

std::int32_t WaveDecoder::_ReadData(std::uint8_t* buffer, std::uint32_t n)
{
    return static_cast<std::int32_t>(stream_.Read(n, buffer));
}

} // namespace dbtl
