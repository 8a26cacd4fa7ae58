/*
 * Decodes an Ogg Vorbis stream through the library's callback interface, which reads a window over
 * the source held in stream_. Open fixes the 16-bit format from the stream info and the PCM length
 * from the leading links that share it. Read hands out bytes from block_, refilling it with
 * ov_read, and stops for good at the end, after repeated failures or at a link in another format,
 * until Rewind. Close clears the library state before closing the window.
 */
#include "sound/dgame_vorbis.h"

#include "sound/decoded_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace dbtl {

namespace {
// A damaged stream can make the library fail again and again without
// moving on; after this many failures in a row the data ends.
constexpr int kMostFailuresInARow = 32;
constexpr int kLittleEndian = 0;
constexpr int kSampleBytes = 2;
constexpr int kSigned = 1;
} // namespace

DgameVorbis::~DgameVorbis()
{
    Close();
}

bool DgameVorbis::Open(DData& source)
{
    if (decoder_)
        return false;
    // decoder_ is empty here, so no library state still reads the window being closed.
    stream_.Close();
    if (!stream_.OpenWindow(source, 0, -1))
        return false;
    // The library's C frames must not be unwound by an exception: this
    // window reports its failures by results only.
    stream_.SetThrow(false);
    // The library starts reading at the window's current position, so it is placed at the start
    // before the open.
    stream_.Seek(0, DData::kBegin);
    decoder_.Create();
    // this is the callbacks' source argument; each callback casts it back.
    const ov_callbacks callbacks{_ReadCallback, _SeekCallback, _CloseCallback, _TellCallback};
    // A failed open leaves the decoder cleared by the library itself.
    if (ov_open_callbacks(this, decoder_.Get(), nullptr, 0, callbacks) < 0) {
        decoder_.Release();
        stream_.Close();
        return false;
    }
    const vorbis_info* info = ov_info(decoder_.Get(), -1);
    WAVEFORMATEX decoded{};
    // A stream the library cannot give a total for (OV_EINVAL) is refused, as is a channel count
    // or rate MakeDecodedFormat rejects.
    if (!info || ov_pcm_total(decoder_.Get(), -1) == OV_EINVAL ||
        !MakeDecodedFormat(info->channels, info->rate, decoded)) {
        ov_clear(decoder_.Get());
        decoder_.Release();
        stream_.Close();
        return false;
    }
    format = decoded;
    // Bytes of the matching links' frames times the block align: 1000 stereo frames give 4000
    // bytes.
    pcmLength = SaturatedByteCount(_MatchingFrames(), format.nBlockAlign);
    // Leaves the decoder at the first sample with no block held and the end flag clear.
    Rewind();
    return true;
}

bool DgameVorbis::Close()
{
    if (!decoder_)
        return false;
    // The library is cleared before the window it reads through is closed.
    ov_clear(decoder_.Get());
    decoder_.Release();
    stream_.Close();
    return true;
}

std::int32_t DgameVorbis::Read(void* buffer, std::int32_t n)
{
    // No decoder or a negative n is an error (-1); after the end every call gives 0 until Rewind.
    if (!decoder_ || n < 0)
        return -1;
    if (ended_ || n == 0)
        return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int32_t delivered = 0;
    int failures = 0;
    while (delivered < n) {
        if (blockAvailable_ <= 0) {
            // Passed in as the current link, it comes back as the link the block was decoded from.
            int link = link_;
            const long got = ov_read(decoder_.Get(), reinterpret_cast<char*>(block_), kBlockBytes, kLittleEndian,
                                     kSampleBytes, kSigned, &link);
            if (got < 0) {
                // A hole or a damaged packet: passed over, unless the
                // library keeps failing.
                blockAvailable_ = 0;
                // Failures 1 to 31 in a row try again; the 32nd falls through with got below 0 and
                // ends the data. A good block resets the count.
                if (++failures < kMostFailuresInARow)
                    continue;
            }
            // A link in another format would be read as this one: the data
            // ends before it.
            if (got <= 0 || (link != link_ && !_LinkMatches(link))) {
                blockAvailable_ = 0;
                ended_ = 1;
                return delivered;
            }
            failures = 0;
            link_ = link;
            blockAvailable_ = static_cast<std::int32_t>(got);
            blockOffset_ = 0;
        }
        // Copies what the block holds, at most what is still asked for; the rest stays for the
        // next call.
        const std::int32_t m = std::min(n - delivered, blockAvailable_);
        std::memcpy(out + delivered, block_ + blockOffset_, static_cast<std::size_t>(m));
        blockOffset_ += static_cast<std::uint32_t>(m);
        blockAvailable_ -= m;
        delivered += m;
    }
    // Reached only when all n bytes were delivered.
    return n;
}

void DgameVorbis::Rewind()
{
    if (!decoder_)
        return;
    blockOffset_ = 0;
    blockAvailable_ = 0;
    ended_ = 0;
    // Link 0 is where the seek to sample 0 lands.
    link_ = 0;
    ov_pcm_seek(decoder_.Get(), 0);
}

bool DgameVorbis::_LinkMatches(int link)
{
    const vorbis_info* info = ov_info(decoder_.Get(), link);
    return info && info->channels == format.nChannels && info->rate == static_cast<long>(format.nSamplesPerSec);
}

std::uint64_t DgameVorbis::_MatchingFrames()
{
    std::uint64_t total = 0;
    const long links = ov_streams(decoder_.Get());
    // Counting stops at the first link whose format differs, the same link at which Read ends the
    // data.
    for (long link = 0; link < links && _LinkMatches(static_cast<int>(link)); ++link) {
        const ogg_int64_t frames = ov_pcm_total(decoder_.Get(), static_cast<int>(link));
        // Totals of 0 or below, such as a library error, add nothing; the add saturates at the
        // 64-bit maximum.
        if (frames > 0)
            total += std::min(static_cast<std::uint64_t>(frames), std::numeric_limits<std::uint64_t>::max() - total);
    }
    return total;
}

size_t DgameVorbis::_ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    auto* self = static_cast<DgameVorbis*>(source);
    if (size == 0 || count == 0)
        return 0;
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    // size times count is computed only when it fits a signed 64-bit value; otherwise the request
    // is capped.
    const std::int64_t bytes = count > static_cast<std::size_t>(most) / size ? most : static_cast<std::int64_t>(size * count);
    const std::int64_t got = self->stream_.Read(bytes, buffer);
    // Counts whole elements only: the bytes of a partial element are read but not reported.
    return got < 0 ? 0 : static_cast<size_t>(got) / size;
}

int DgameVorbis::_SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    auto* self = static_cast<DgameVorbis*>(source);
    // Any whence other than SEEK_SET and SEEK_CUR is taken as from the end.
    const int origin = whence == SEEK_SET ? DData::kBegin : whence == SEEK_CUR ? DData::kCurrent : DData::kEnd;
    return self->stream_.Seek(offset, origin) ? 0 : -1;
}

int DgameVorbis::_CloseCallback(void*)
{
    // The window is closed by Close and by Open's failure paths, not by the library.
    return 0;
}

long DgameVorbis::_TellCallback(void* source)
{
    return static_cast<long>(static_cast<DgameVorbis*>(source)->stream_.Tell());
}

} // namespace dbtl
