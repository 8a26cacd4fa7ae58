#include "sound/dwave.h"

#include "sound/fourcc.h"
#include "sound/sound_warning.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace dbtl {

namespace {
// A format is 18 bytes and at most 65535 extra bytes; a larger chunk is not
// a format we could use.
constexpr std::uint32_t kLargestFormatChunk = sizeof(WAVEFORMATEX) + 0xFFFF;
constexpr std::uint32_t kStreamHeaderBytes = 56;
} // namespace

bool DWave::_FindChunk(std::uint32_t index, std::uint32_t id, DData& stream, std::uint32_t& size)
{
    for (;;) {
        std::uint8_t header[8];
        if (stream.Read(sizeof header, header) != sizeof header)
            return false;
        size = ReadFourCC(header + 4);
        if (ReadFourCC(header) == id) {
            if (index == 0)
                return true;
            --index;
        }
        if (!stream.Seek(static_cast<std::int64_t>(size) + (size & 1), DData::kCurrent))
            return false;
    }
}

bool DWave::_NextList(DData& stream, std::uint32_t& type, std::int64_t& contents, std::uint32_t& size)
{
    std::uint8_t typeBytes[4];
    if (!_FindChunk(0, FourCC("LIST"), stream, size) || stream.Read(sizeof typeBytes, typeBytes) != sizeof typeBytes)
        return false;
    type = ReadFourCC(typeBytes);
    contents = stream.Tell();
    return true;
}

std::uint32_t DWave::_PresentBytes(std::uint32_t size)
{
    const std::int64_t total = stream_.GetSize();
    if (total < 0)
        return size;
    const std::int64_t left = std::max<std::int64_t>(total - stream_.Tell(), 0);
    if (size > left)
        SoundWarning("DWave", "The wave data is cut short in", stream_.GetName());
    return static_cast<std::uint32_t>(std::min<std::int64_t>(size, left));
}

bool DWave::_ReadFormatChunk(DData& stream, std::uint32_t size)
{
    // Checked before anything is allocated: the chunk must be of a sane size
    // and lie inside the data.
    const std::int64_t total = stream.GetSize();
    if (size < 16 || size > kLargestFormatChunk || (total >= 0 && size > total - stream.Tell()))
        return false;
    sourceFormatSize_ = std::max<std::uint32_t>(size, sizeof(WAVEFORMATEX));
    sourceFormatBuffer_.Alloc(sourceFormatSize_);
    std::memset(sourceFormatBuffer_.Get(), 0, sizeof(WAVEFORMATEX));
    return stream.Read(size, sourceFormatBuffer_.Get()) == size;
}

bool DWave::_SourceFormatIsWhole() const
{
    const auto* f = reinterpret_cast<const WAVEFORMATEX*>(sourceFormatBuffer_.Get());
    return sizeof(WAVEFORMATEX) + f->cbSize <= sourceFormatSize_;
}

bool DWave::_OpenWave()
{
    constexpr std::int64_t kFirstChunk = 12;
    std::uint32_t size = 0;
    if (!_FindChunk(0, FourCC("fmt "), stream_, size) || !_ReadFormatChunk(stream_, size))
        return false;
    const auto* stored = reinterpret_cast<const WAVEFORMATEX*>(sourceFormatBuffer_.Get());
    if (stored->wFormatTag == WAVE_FORMAT_PCM) {
        kind = 0;
        format = WAVEFORMATEX{};
        format.wFormatTag = stored->wFormatTag;
        format.nChannels = stored->nChannels;
        format.nSamplesPerSec = stored->nSamplesPerSec;
        format.nAvgBytesPerSec = stored->nAvgBytesPerSec;
        format.nBlockAlign = stored->nBlockAlign;
        format.wBitsPerSample = stored->wBitsPerSample;
        if (!stream_.Seek(kFirstChunk, DData::kBegin) || !_FindChunk(0, FourCC("data"), stream_, size))
            return false;
        pcmLength = _PresentBytes(size);
        dataStart_ = stream_.Tell();
        Rewind();
        return true;
    }
    if (!_SourceFormatIsWhole())
        return false;
    sourceFormat_ = stored;
    kind = kKindAcm;
    if (!stream_.Seek(kFirstChunk, DData::kBegin) || !_FindChunk(0, FourCC("data"), stream_, size))
        return false;
    sourceLength_ = _PresentBytes(size);
    dataStart_ = stream_.Tell();
    return _CheckAcm();
}

bool DWave::_ReadAudioStreamFormat(DData& list)
{
    std::uint32_t size = 0;
    std::uint8_t header[kStreamHeaderBytes];
    if (!_FindChunk(0, FourCC("strh"), list, size) || size < kStreamHeaderBytes ||
        list.Read(sizeof header, header) != sizeof header || ReadFourCC(header) != FourCC("auds"))
        return false;
    return list.Seek(0, DData::kBegin) && _FindChunk(0, FourCC("strf"), list, size) && _ReadFormatChunk(list, size);
}

bool DWave::_FindAudioStream(DData& header, int& number)
{
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::int64_t contents = 0;
    for (number = 0;; ++number) {
        if (!_NextList(header, type, contents, size))
            return false;
        if (type == FourCC("strl")) {
            // Only the list's own chunks describe its stream.
            DData list;
            if (list.OpenWindow(header, contents, std::max<std::int64_t>(static_cast<std::int64_t>(size) - 4, 0)) &&
                _ReadAudioStreamFormat(list))
                return true;
        }
        if (!header.Seek(contents - 4 + size + (size & 1), DData::kBegin))
            return false;
    }
}

bool DWave::_OpenAvi()
{
    std::uint8_t head[12];
    if (!stream_.Seek(0, DData::kBegin) || stream_.Read(sizeof head, head) != sizeof head ||
        ReadFourCC(head) != FourCC("RIFF") || ReadFourCC(head + 8) != FourCC("AVI "))
        return false;

    // One walk over the file's lists: the header list names the audio stream
    // (its number is its place among the header list's lists) and its format,
    // the movie list holds the data.
    int streamNumber = -1;
    bool haveMovie = false;
    while (streamNumber < 0 || !haveMovie) {
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        std::int64_t contents = 0;
        if (!_NextList(stream_, type, contents, size))
            return false;
        if (type == FourCC("hdrl") && streamNumber < 0) {
            DData header;
            if (!header.OpenWindow(stream_, contents, std::max<std::int64_t>(static_cast<std::int64_t>(size) - 4, 0)) ||
                !_FindAudioStream(header, streamNumber))
                return false;
        } else if (type == FourCC("movi") && !haveMovie) {
            dataStart_ = contents;
            haveMovie = true;
        }
        if (!stream_.Seek(contents - 4 + size + (size & 1), DData::kBegin))
            return false;
    }
    char id[16];
    std::snprintf(id, sizeof id, "%02dwb", streamNumber);
    aviChunkId_ = ReadFourCC(reinterpret_cast<const std::uint8_t*>(id));

    std::uint64_t total = 0;
    std::uint32_t size = 0;
    if (!stream_.Seek(dataStart_, DData::kBegin))
        return false;
    while (_FindChunk(0, aviChunkId_, stream_, size)) {
        total += _PresentBytes(size);
        if (!stream_.Seek(static_cast<std::int64_t>(size) + (size & 1), DData::kCurrent))
            break;
    }
    sourceLength_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX));

    const auto* stored = reinterpret_cast<const WAVEFORMATEX*>(sourceFormatBuffer_.Get());
    kind = kKindAvi;
    sourceFormat_ = stored;
    if (stored->wFormatTag == WAVE_FORMAT_PCM) {
        format = *stored;
        pcmLength = sourceLength_;
        Rewind();
        return true;
    }
    if (!_SourceFormatIsWhole())
        return false;
    kind |= kKindAcm;
    return _CheckAcm();
}

} // namespace dbtl
