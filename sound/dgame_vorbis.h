#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "platform/sound/dsound.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>

namespace dbtl {

// Ogg Vorbis for DWave, decoded by libvorbisfile over a window of its own
// onto the stream it is given, served as 16-bit little-endian PCM through a
// fixed 4096-byte block. Failures are results only; nothing is written or
// thrown. One thread at a time.
class DgameVorbis : public DObject {
public:
    static constexpr std::int32_t kBlockBytes = 4096;

    DgameVorbis() = default;
    DgameVorbis(const DgameVorbis&) = delete;
    DgameVorbis& operator=(const DgameVorbis&) = delete;
    ~DgameVorbis() override;

    // False while open, or when the source is not Ogg Vorbis of one or two
    // channels at a rate the sound device plays.
    bool Open(DData& source);
    // False when nothing was open.
    bool Close();
    // Copies up to n PCM bytes: n unless the data ends first, 0 at the end,
    // -1 when closed.
    std::int32_t Read(void* buffer, std::int32_t n);
    // Back to the first sample.
    void Rewind();

    WAVEFORMATEX format{};
    // PCM bytes of the links that share the first link's format.
    std::uint32_t pcmLength = 0;

private:
    static size_t _ReadCallback(void* buffer, size_t size, size_t count, void* source);
    static int _SeekCallback(void* source, ogg_int64_t offset, int whence);
    static int _CloseCallback(void* source);
    static long _TellCallback(void* source);

    // Whether a link plays in the format fixed at Open.
    bool _LinkMatches(int link);
    // Sample frames of the links from the first up to the first that does
    // not match it.
    std::uint64_t _MatchingFrames();

    DData stream_;
    rcptr<OggVorbis_File> decoder_;
    std::uint8_t block_[kBlockBytes] = {};
    std::uint32_t blockOffset_ = 0;
    std::int32_t blockAvailable_ = 0;
    std::uint8_t ended_ = 0;
    // The link whose samples the block holds.
    int link_ = 0;
};

} // namespace dbtl
