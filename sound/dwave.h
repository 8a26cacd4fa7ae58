#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dobject.h"
#include "platform/sound/dsound.h"
#include "sound/dwave_decoder.h"

#include <cstdint>
#include <memory>

namespace dbtl {

// One sound file turned into a run of PCM bytes in one format: a RIFF WAVE
// (PCM, or converted through the compression manager), the first audio
// stream of a RIFF AVI, MPEG audio or Ogg Vorbis. Callers read `format` and
// `pcmLength` directly.
// Each kind is a decoder of its own (DWaveDecoder), chosen once at Open;
// `kind` tells callers which one, and nothing here branches on it.
// Failures give false or -1 and a line in the debug log; nothing is thrown
// by the wave itself (the stream's own throw flag still applies).
// One thread at a time.
class DWave : public DObject {
public:
    // Bits of `kind`: converted through the compression manager, read from
    // AVI chunks, MPEG audio, Ogg Vorbis (a PCM WAVE is 0).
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
    // PCM bytes not yet delivered since the last Rewind, where the length
    // bounds the reads (every kind but Ogg Vorbis).
    std::uint32_t pcmRemaining = 0;
    // The PCM format Read delivers.
    WAVEFORMATEX format{};
    // PCM bytes from the first to the last sample.
    std::uint32_t pcmLength = 0;

private:
    // Each tries one kind on the stream and, when it opens, makes it the
    // wave's decoder.
    bool _OpenWave();
    bool _OpenAvi();
    bool _OpenMp3();
    bool _OpenOgg();
    bool _Use(std::unique_ptr<DWaveDecoder> decoder);

    DData stream_;
    // The decoder of the kind the open file is.
    std::unique_ptr<DWaveDecoder> decoder_;
};

} // namespace dbtl
