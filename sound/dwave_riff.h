#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/rcptr.h"
#include "platform/sound/msacm.h"
#include "sound/dwave_decoder.h"
#include "sound/dwave_output_block.h"

#include <cstdint>

namespace dbtl {

// What the RIFF kinds share (a WAVE file's data chunk, an AVI file's first
// audio stream): the chunk walk, the stored format, and the PCM read as it
// is stored or converted through the Audio Compression Manager. The kinds
// differ in how Open finds the format and the data, and in where the
// encoded bytes lie (_ReadData).
class RiffDecoder : public DWaveDecoder {
public:
    ~RiffDecoder() override;

    std::uint32_t Kind() const override;
    bool BeginDecode() override;
    void EndDecode() override;
    std::int32_t Read(std::uint8_t* buffer, std::uint32_t n) override;
    void Rewind() override;

protected:
    // Walks the chunks from the stream's position for the index-th chunk
    // (from 0) with the id; on success the stream stands at its first data
    // byte and `size` holds its size.
    static bool _FindChunk(std::uint32_t index, std::uint32_t id, DData& stream, std::uint32_t& size);
    // The next "LIST" chunk from the stream's position: its type and where
    // its contents start.
    static bool _NextList(DData& stream, std::uint32_t& type, std::int64_t& contents, std::uint32_t& size);

    // Makes the decoder's own window onto the stream it was given.
    bool _OpenStream(DData& stream);
    // Reads a format chunk of `size` bytes at the stream's position into the
    // stored format.
    bool _ReadFormatChunk(DData& stream, std::uint32_t size);
    // The format as the file stores it (at least a whole WAVEFORMATEX).
    const WAVEFORMATEX& _StoredFormat() const;
    // Whether the stored format's extra bytes lie inside its chunk.
    bool _StoredFormatIsWhole() const;
    // The data that remains from the stream's position, at most `size`.
    std::uint32_t _PresentBytes(std::uint32_t size);
    // For a stored format other than PCM, once `sourceLength_` is known:
    // from now on the data is converted, and whether the conversion can be
    // made decides Open (it fixes `format` and `pcmLength`).
    bool _CheckAcm();

    // Encoded bytes from the stream's position on: the count read, or -1.
    virtual std::int32_t _ReadData(std::uint8_t* buffer, std::uint32_t n) = 0;

    DData stream_;
    // Where the encoded data starts.
    std::int64_t dataStart_ = 0;
    // Encoded bytes in all, and those not yet read since the last Rewind.
    std::uint32_t sourceLength_ = 0;
    std::uint32_t sourceRemaining_ = 0;

private:
    // Suggests the PCM format, opens the conversion and sizes the whole
    // source; writes the message on failure.
    bool _OpenAcm();
    void _CloseAcm();
    // The conversion, its blocks and header, made when decoding begins.
    bool _StartConversion();
    // Delivers PCM from the output block, refilling it one conversion step
    // at a time.
    std::int32_t _ReadConverted(std::uint8_t* buffer, std::uint32_t n);
    // 1 refilled, 0 the data has ended, -1 the encoded bytes could not be
    // read.
    int _ConvertNextBlock();

    rcptr<std::uint8_t> storedFormatBuffer_;
    std::uint32_t storedFormatSize_ = 0;
    // Set when the data is converted: the stored format.
    const WAVEFORMATEX* sourceFormat_ = nullptr;
    // Open while decoding converted data.
    HACMSTREAM acmStream_ = nullptr;
    ACMSTREAMHEADER acmHeader_{};
    rcptr<std::uint8_t> sourceBlock_;
    std::uint32_t sourceBlockSize_ = 0;
    DWaveOutputBlock output_;
};

} // namespace dbtl
