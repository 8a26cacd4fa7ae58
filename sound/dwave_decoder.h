#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dobject.h"
#include "platform/sound/dsound.h"

#include <cstdint>

namespace dbtl {

// One kind of sound file behind a DWave. The wave tries the kinds on its
// stream in turn and keeps the first decoder whose Open succeeds; from then
// on it only forwards. The wave itself checks the calling order (open,
// decoding) and counts the PCM bytes delivered, so a decoder only decodes.
// A decoder never touches the stream Open was given after Open returns.
class DWaveDecoder : public DObject {
public:
    // Whether the stream holds this kind; true fixes `format` and
    // `pcmLength`. The wave rewinds the decoder before its first Read.
    virtual bool Open(DData& stream) = 0;
    // The bits the wave reports in its `kind` (DWave::kKind...).
    virtual std::uint32_t Kind() const = 0;
    // Whether `pcmLength` is where the data ends: the wave then cuts every
    // read at the bytes it has not yet delivered.
    virtual bool LengthBoundsReads() const { return true; }
    // Prepares what Read needs beyond Open and may fix `format` and
    // `pcmLength` anew; false, with the message written, when it cannot.
    virtual bool BeginDecode() { return true; }
    virtual void EndDecode() {}
    // Copies up to n PCM bytes: those delivered, 0 (or the stream's -1) at
    // the end, -1 when encoded bytes could not be read.
    virtual std::int32_t Read(std::uint8_t* buffer, std::uint32_t n) = 0;
    // Back to the first PCM byte.
    virtual void Rewind() = 0;

    // The PCM format Read delivers.
    WAVEFORMATEX format{};
    // PCM bytes from the first to the last sample.
    std::uint32_t pcmLength = 0;
};

// Writes one of the wave's messages to the debug log: the text, the name of
// the stream and "'\r\n", in three pieces.
void DWaveMessage(const char* text, const char* name);

} // namespace dbtl
