#include "sound/dwave_mpeg.h"

#include "sound/dwave.h"

#include <algorithm>
#include <cstring>

namespace dbtl {

namespace {
// Encoded bytes read at a time: many frames, so that a frame is rarely cut
// by the end of the block.
constexpr std::uint32_t kSmallestSourceBlock = 8192;
// A header that the next read may complete begins in the last three bytes.
constexpr std::uint32_t kPartialHeaderBytes = 3;
} // namespace

bool MpegDecoder::Open(DData& stream)
{
    DData window;
    std::uint8_t first[DgameMp3::kFirstBytes];
    if (!DgameMp3::Locate(stream, window) || !window.Seek(0, DData::kBegin) ||
        window.Read(sizeof first, first) != sizeof first || first[0] != 0xFF || (first[1] & 0xE0) != 0xE0)
        return false;
    const std::int64_t size = window.GetSize();
    // A stream in which no whole frame follows the first header is no sound:
    // any bytes hold a header somewhere.
    if (!mp3_.Create() || !mp3_.Open(first, &window) || size < 0 || mp3_.pcmLength == 0 ||
        !stream_.OpenWindow(window, 0, -1))
        return false;
    sourceLength_ = static_cast<std::uint32_t>(std::min<std::int64_t>(size, UINT32_MAX));
    format = mp3_.format;
    pcmLength = mp3_.pcmLength;
    sourceBlockSize_ = std::max(mp3_.inputNeed, kSmallestSourceBlock);
    sourceBlock_.Alloc(sourceBlockSize_);
    output_.Alloc(mp3_.frameOutput);
    return true;
}

std::uint32_t MpegDecoder::Kind() const
{
    return DWave::kKindMpeg;
}

std::int32_t MpegDecoder::Read(std::uint8_t* buffer, std::uint32_t n)
{
    return output_.Deliver(buffer, n, [this] { return _DecodeNextFrame(); });
}

void MpegDecoder::Rewind()
{
    stream_.Seek(0, DData::kBegin);
    sourceRemaining_ = sourceLength_;
    inputOffset_ = 0;
    inputHeld_ = 0;
    output_.Empty();
    // The next frame starts the decoder afresh.
    mp3_.flags |= DgameMp3::kFlagInit;
}

int MpegDecoder::_DecodeNextFrame()
{
    for (;;) {
        std::uint8_t* block = sourceBlock_.Get();
        const std::uint32_t used = mp3_.DecodeFrame(output_.Get(), block + inputOffset_, inputHeld_);
        if (used > 0) {
            inputOffset_ += used;
            inputHeld_ -= used;
            output_.Fill(output_.Size());
            return 1;
        }
        if (inputHeld_ < sourceBlockSize_ && sourceRemaining_ > 0) {
            // The frame may only lack its end: the bytes held move to the
            // front and more are read behind them.
            std::memmove(block, block + inputOffset_, inputHeld_);
            inputOffset_ = 0;
            const std::uint32_t t = std::min(sourceRemaining_, sourceBlockSize_ - inputHeld_);
            if (stream_.Read(t, block + inputHeld_) != t)
                return -1;
            inputHeld_ += t;
            sourceRemaining_ -= t;
            continue;
        }
        // Not a frame even with a full block: a damaged frame costs itself
        // only, and the data ends when no frame is left.
        if (inputHeld_ == 0)
            return 0;
        _SkipToNextFrame();
    }
}

void MpegDecoder::_SkipToNextFrame()
{
    const std::uint8_t* held = sourceBlock_.Get() + inputOffset_;
    std::uint32_t skip = DgameMp3::FindFrameStart(held, inputHeld_, 1);
    if (skip == inputHeld_ && sourceRemaining_ > 0)
        skip = inputHeld_ - std::min(kPartialHeaderBytes, inputHeld_ - 1);
    inputOffset_ += skip;
    inputHeld_ -= skip;
}

} // namespace dbtl
