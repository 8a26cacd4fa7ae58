#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "platform/sound/dsound.h"
#include "platform/sound/msacm.h"
#include "sound/dgame_mp3.h"
#include "sound/dgame_vorbis.h"

#include <cstdint>

namespace dbtl {

// One sound file turned into a run of PCM bytes in one format: a RIFF WAVE
// (PCM, or converted through the compression manager), the first audio
// stream of a RIFF AVI, MPEG audio or Ogg Vorbis. Callers read `format` and
// `pcmLength` directly.
// Failures give false or -1 and a line in the debug log; nothing is thrown
// by the wave itself (the stream's own throw flag still applies).
// One thread at a time.
class DWave : public DObject {
public:
    // Bits of `kind`.
    static constexpr std::uint32_t kKindAcm = 0x1;
    static constexpr std::uint32_t kKindAvi = 0x2;
    static constexpr std::uint32_t kKindMpeg = 0x4;
    static constexpr std::uint32_t kKindVorbis = 0x8;

    DWave() = default;
    DWave(const DWave&) = delete;
    DWave& operator=(const DWave&) = delete;
    ~DWave() override;

    // Recognises the source and opens a window of its own onto it, so the
    // caller may close its stream afterwards. False when already open (then
    // nothing changes) or when the source is not a sound we read.
    bool Open(DData& source);
    // Ends decoding and releases everything; false when it was not open.
    bool Close();
    // Makes Read usable; for converted kinds opens the conversion and its
    // blocks. False when already decoding or the conversion cannot be made.
    bool BeginDecode();
    // False when not decoding.
    bool EndDecode();
    // Copies up to n PCM bytes; 0 (or -1 where the stream says so) at the
    // end, -1 when not decoding or n is negative.
    std::int32_t Read(void* buffer, std::int32_t n);
    // Back to the first PCM byte.
    void Rewind();

    const char* GetName() const { return stream_.GetName(); }

    std::uint8_t opened = 0;
    std::uint8_t decoding = 0;
    std::uint32_t kind = 0;
    std::uint32_t pcmRemaining = 0;
    // The PCM format Read delivers.
    WAVEFORMATEX format{};
    // PCM bytes from the first to the last sample.
    std::uint32_t pcmLength = 0;

private:
    // Walks the chunks from the stream's position for the index-th chunk
    // (from 0) with the id; on success the stream stands at its first data
    // byte and `size` holds its size.
    static bool _FindChunk(std::uint32_t index, std::uint32_t id, DData& stream, std::uint32_t& size);
    // The next "LIST" chunk from the stream's position: its type and where
    // its contents start.
    static bool _NextList(DData& stream, std::uint32_t& type, std::int64_t& contents, std::uint32_t& size);

    bool _OpenWave();
    bool _OpenAvi();
    bool _OpenMp3();
    bool _OpenOgg();
    // Drops what a format chunk left, when a later kind is tried.
    void _ReleaseSourceFormat();
    // The audio format of an AVI stream list whose contents the stream is
    // a window onto.
    bool _ReadAudioStreamFormat(DData& list);
    // The first audio stream among the lists of an AVI header list whose
    // contents the stream is a window onto: its format, and its number (its
    // place among those lists).
    bool _FindAudioStream(DData& header, int& number);
    // Reads a format chunk of `size` bytes at the stream's position into the
    // source-format buffer.
    bool _ReadFormatChunk(DData& stream, std::uint32_t size);
    // Whether the source format's extra bytes lie inside its chunk.
    bool _SourceFormatIsWhole() const;
    // The data that remains from the stream's position, at most `size`.
    std::uint32_t _PresentBytes(std::uint32_t size);

    bool _CheckAcm();
    // Suggests the PCM format, opens the conversion into the ACM stream
    // field and sizes the whole source; writes the message on failure.
    bool _OpenAcm();
    void _CloseAcm();
    // The ACM part of BeginDecode: the conversion, its blocks and header.
    bool _StartConversion();
    void _Message(const char* text);

    std::int32_t _ReadData(std::uint8_t* buffer, std::uint32_t n);
    // Delivers PCM from the output block, refilling it one conversion step
    // or one MPEG frame at a time.
    std::int32_t _ReadConverted(std::uint8_t* buffer, std::uint32_t n);
    // Refills of the output block: 1 refilled, 0 the data has ended, -1 the
    // encoded bytes could not be read.
    int _ConvertNextBlock();
    int _DecodeNextFrame();
    // After a failed frame: past the bytes held, to where the next frame may
    // start.
    void _SkipToNextFrame();
    void _FindFirstAviChunk();

    DData stream_;
    rcptr<std::uint8_t> sourceFormatBuffer_;
    std::uint32_t sourceFormatSize_ = 0;
    std::int64_t dataStart_ = 0;
    const WAVEFORMATEX* sourceFormat_ = nullptr;
    std::uint32_t sourceLength_ = 0;
    std::uint32_t sourceRemaining_ = 0;
    HACMSTREAM acmStream_ = nullptr;
    ACMSTREAMHEADER acmHeader_{};
    rcptr<std::uint8_t> sourceBlock_;
    std::uint32_t sourceBlockSize_ = 0;
    rcptr<std::uint8_t> outputBlock_;
    std::uint32_t outputBlockSize_ = 0;
    std::uint32_t outputAvailable_ = 0;
    std::uint32_t outputOffset_ = 0;
    std::uint32_t aviChunkId_ = 0;
    std::int64_t aviNextChunk_ = 0;
    std::uint32_t aviChunkRemaining_ = 0;
    DgameMp3 mp3_;
    std::uint32_t mp3InputHeld_ = 0;
    std::uint32_t mp3InputOffset_ = 0;
    DgameVorbis vorbis_;
};

} // namespace dbtl
