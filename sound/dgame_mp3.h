#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "platform/sound/dsound.h"
#include "sound/mp3/mpeg_audio_decoder.h"

#include <cstdint>

namespace dbtl {

// MPEG audio for DWave: finds where the frames start in a file, fixes the
// PCM format and length from the first frame (and its Xing or VBRI header)
// and decodes one frame per call into a buffer the caller owns. It never
// touches the file after Open. Failures are results only; nothing is
// written or thrown. One thread at a time.
class DgameMp3 : public DObject {
public:
    // Bit of `flags`: start the decoder afresh at the next frame.
    static constexpr std::uint32_t kFlagInit = 0x1;
    // The first bytes Open reads: header, side information and a Xing or
    // VBRI header.
    static constexpr std::uint32_t kFirstBytes = 156;

    DgameMp3() = default;
    DgameMp3(const DgameMp3&) = delete;
    DgameMp3& operator=(const DgameMp3&) = delete;
    ~DgameMp3() override;

    // Makes `window` cover the MPEG data of `source`: from the first frame
    // (after a leading ID3v2 tag) to the end, less a trailing 128-byte "TAG".
    // A sync counts only when its header is acceptable and, where the data
    // reaches that far, the header one frame further agrees with it.
    static bool Locate(DData& source, DData& window);

    // Where, from `from` on, a frame may start in the bytes: an acceptable
    // header whose next header, where the bytes hold it, agrees with it.
    // `bytes` when there is none.
    static std::uint32_t FindFrameStart(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t from);

    // A fresh decoder state; false while one exists.
    bool Create();
    // Reads the stream information from the first kFirstBytes bytes of the
    // window (null: `pcmLength` 0) and fixes format, sizes and length.
    bool Open(const std::uint8_t* first, DData* window);
    // Decodes the frame at input into output (room for `frameOutput` bytes);
    // the frame's size in input bytes, or 0 when no frame decodes there.
    std::uint32_t DecodeFrame(std::uint8_t* output, const std::uint8_t* input, std::uint32_t inputBytes);
    // Frees the state and clears the values; false when there was none.
    bool Close();

    WAVEFORMATEX format{};
    std::uint32_t pcmLength = 0;
    // The largest frame of the stream in bytes, padding included.
    std::uint32_t inputNeed = 0;
    // PCM bytes one frame yields.
    std::uint32_t frameOutput = 0;
    std::uint32_t flags = 0;

private:
    rcptr<MpegAudioState> state_;
};

} // namespace dbtl
