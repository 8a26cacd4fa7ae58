/*
 * Holds the work every RIFF kind shares: walking chunks, keeping the format chunk and measuring
 * how much data is really present. `sourceFormat_` chooses the read path. While it is null, Kind
 * gives 0 and Read passes bytes straight from `_ReadData`. Once it is set, reads go through the
 * conversion that BeginDecode starts and that EndDecode or the destructor ends. Rewind returns the
 * stream to `dataStart_`, restores `sourceRemaining_` and drops any PCM not yet handed out.
 */
#include "sound/dwave_riff.h"

#include "sound/dwave.h"
#include "sound/fourcc.h"
#include "sound/sound_warning.h"

#include <algorithm>
#include <cstring>

namespace dbtl {

namespace {
// A format is 18 bytes and at most 65535 extra bytes; a larger chunk is not
// a format we could use.
constexpr std::uint32_t kLargestFormatChunk = sizeof(WAVEFORMATEX) + 0xFFFF;
} // namespace

RiffDecoder::~RiffDecoder()
{
    EndDecode();
}

std::uint32_t RiffDecoder::Kind() const
{
    return sourceFormat_ ? DWave::kKindAcm : 0;
}

bool RiffDecoder::BeginDecode()
{
    return !sourceFormat_ || _StartConversion();
}

void RiffDecoder::EndDecode()
{
    if (acmStream_) {
        acmStreamUnprepareHeader(acmStream_, &acmHeader_, 0);
        _CloseAcm();
    }
}

std::int32_t RiffDecoder::Read(std::uint8_t* buffer, std::uint32_t n)
{
    return sourceFormat_ ? _ReadConverted(buffer, n) : _ReadData(buffer, n);
}

void RiffDecoder::Rewind()
{
    stream_.Seek(dataStart_, DData::kBegin);
    sourceRemaining_ = sourceLength_;
    output_.Empty();
}

bool RiffDecoder::_FindChunk(std::uint32_t index, std::uint32_t id, DData& stream, std::uint32_t& size)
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
        // Chunks are padded to an even size, so a 5-byte chunk skips 6 bytes; the 64-bit sum keeps
        // a size of 0xFFFFFFFF from wrapping to 0.
        if (!stream.Seek(static_cast<std::int64_t>(size) + (size & 1), DData::kCurrent))
            return false;
    }
}

bool RiffDecoder::_NextList(DData& stream, std::uint32_t& type, std::int64_t& contents, std::uint32_t& size)
{
    std::uint8_t typeBytes[4];
    if (!_FindChunk(0, FourCC("LIST"), stream, size) || stream.Read(sizeof typeBytes, typeBytes) != sizeof typeBytes)
        return false;
    type = ReadFourCC(typeBytes);
    contents = stream.Tell();
    return true;
}

bool RiffDecoder::_OpenStream(DData& stream)
{
    return stream_.OpenWindow(stream, 0, -1);
}

bool RiffDecoder::_ReadFormatChunk(DData& stream, std::uint32_t size)
{
    // Checked before anything is allocated: the chunk must be of a sane size
    // and lie inside the data.
    const std::int64_t total = stream.GetSize();
    // A stream of unknown size (negative total) is checked only against the upper bound; otherwise
    // a 40-byte chunk with 30 bytes left fails here.
    if (size < 16 || size > kLargestFormatChunk || (total >= 0 && size > total - stream.Tell()))
        return false;
    // The buffer always holds a whole WAVEFORMATEX and its head is zeroed, so a 16-byte PCM chunk
    // reads `cbSize` as 0.
    storedFormatSize_ = std::max<std::uint32_t>(size, sizeof(WAVEFORMATEX));
    storedFormatBuffer_.Alloc(storedFormatSize_);
    std::memset(storedFormatBuffer_.Get(), 0, sizeof(WAVEFORMATEX));
    return stream.Read(size, storedFormatBuffer_.Get()) == size;
}

const WAVEFORMATEX& RiffDecoder::_StoredFormat() const
{
    return *reinterpret_cast<const WAVEFORMATEX*>(storedFormatBuffer_.Get());
}

bool RiffDecoder::_StoredFormatIsWhole() const
{
    // A chunk of 18 bytes with `cbSize` 2 needs 20 bytes and fails.
    return sizeof(WAVEFORMATEX) + _StoredFormat().cbSize <= storedFormatSize_;
}

std::uint32_t RiffDecoder::_PresentBytes(std::uint32_t size)
{
    const std::int64_t total = stream_.GetSize();
    // Without a known size the chunk's own size is taken as it stands.
    if (total < 0)
        return size;
    const std::int64_t left = std::max<std::int64_t>(total - stream_.Tell(), 0);
    if (size > left)
        SoundWarning("DWave", "The wave data is cut short in", stream_.GetName());
    return static_cast<std::uint32_t>(std::min<std::int64_t>(size, left));
}

} // namespace dbtl
