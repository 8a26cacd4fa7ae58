#include "sound/dgame_mp3.h"

#include "sound/decoded_format.h"

#include <algorithm>

namespace dbtl {

namespace {

constexpr std::int64_t kScanBlock = 1024;
// A sync is four header bytes: the scan blocks overlap by three bytes, so a
// sync that starts near a block's end is found in the next block.
constexpr std::int64_t kHeaderBytes = 4;
// Bytes read at a time while the frames are counted.
constexpr std::int64_t kCountBlock = 8192;
constexpr std::int64_t kTrailingTagBytes = 128;
constexpr std::int64_t kId3v2HeaderBytes = 10;
constexpr std::uint8_t kId3v2FooterFlag = 0x10;

// Whether the four bytes at `next` are an acceptable header of the same
// stream as `first`.
bool Agrees(const MpegAudioHeader& first, const std::uint8_t* next)
{
    MpegAudioHeader header{};
    return MpegAudioDecoder::ReadHeader(header, next) == kMpegAudioNoError && header.version == first.version &&
           header.layer == first.layer && header.samplingRateIndex == first.samplingRateIndex;
}

// Bytes of an ID3v2 tag at the start of the source (header, body and
// footer), 0 when none stands there.
std::int64_t LeadingId3v2Bytes(DData& source)
{
    std::uint8_t header[kId3v2HeaderBytes];
    if (!source.Seek(0, DData::kBegin) || source.Read(sizeof header, header) != sizeof header)
        return 0;
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] == 0xFF || header[4] == 0xFF)
        return 0;
    std::int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        // Each size byte carries seven bits; a set top bit is not a tag.
        if (header[i] & 0x80)
            return 0;
        size = size << 7 | header[i];
    }
    return kId3v2HeaderBytes + size + ((header[5] & kId3v2FooterFlag) ? kId3v2HeaderBytes : 0);
}

// Whether the decoder, set up at `first`, decodes a frame with this header:
// the same kind of stream and a frame longer than its header.
bool Decodable(const MpegAudioHeader& first, const MpegAudioHeader& header)
{
    const bool firstMono = first.mode == kMpegModeMono;
    const bool mono = header.mode == kMpegModeMono;
    return header.version == first.version && header.layer == first.layer &&
           header.samplingRateIndex == first.samplingRateIndex && mono == firstMono &&
           MpegAudioDecoder::FrameBytes(header) > kHeaderBytes;
}

// The frames the DWave decodes from the window, whose first frame has the
// header `first`, found as its own walk finds them: a decodable frame that
// fits whole counts and is stepped over; anything else is passed up to the
// next frame start. One pass over the data, a block at a time.
std::uint64_t CountFrames(DData& window, std::int64_t size, const MpegAudioHeader& first)
{
    std::uint64_t frames = 0;
    std::int64_t at = 0;
    while (at + kHeaderBytes <= size) {
        std::uint8_t block[kCountBlock];
        const std::int64_t length = std::min(kCountBlock, size - at);
        if (!window.Seek(at, DData::kBegin) || window.Read(length, block) != length)
            break;
        std::int64_t i = 0;
        while (i + kHeaderBytes <= length) {
            MpegAudioHeader header{};
            if (MpegAudioDecoder::ReadHeader(header, block + i) == kMpegAudioNoError && Decodable(first, header) &&
                at + i + MpegAudioDecoder::FrameBytes(header) <= size) {
                ++frames;
                i += MpegAudioDecoder::FrameBytes(header);
                continue;
            }
            const std::uint32_t next = DgameMp3::FindFrameStart(block, static_cast<std::uint32_t>(length),
                                                                static_cast<std::uint32_t>(i + 1));
            // A frame start in the block's last bytes is looked for in the
            // next block.
            i = next == length ? length - (kHeaderBytes - 1) : next;
        }
        at += i;
    }
    return frames;
}

} // namespace

DgameMp3::~DgameMp3()
{
    Close();
}

bool DgameMp3::Locate(DData& source, DData& window)
{
    const std::int64_t size = source.GetSize();
    if (size < 0)
        return false;
    std::int64_t tag = 0;
    if (size >= kTrailingTagBytes) {
        std::uint8_t bytes[3];
        if (!source.Seek(size - kTrailingTagBytes, DData::kBegin) || source.Read(sizeof bytes, bytes) != sizeof bytes)
            return false;
        if (bytes[0] == 'T' && bytes[1] == 'A' && bytes[2] == 'G')
            tag = kTrailingTagBytes;
    }
    const std::int64_t end = size - tag;
    for (std::int64_t at = LeadingId3v2Bytes(source); at + kHeaderBytes <= end; at += kScanBlock - (kHeaderBytes - 1)) {
        std::uint8_t block[kScanBlock];
        const std::int64_t length = std::min(kScanBlock, end - at);
        if (!source.Seek(at, DData::kBegin) || source.Read(length, block) != length)
            return false;
        for (std::int64_t i = 0; i + kHeaderBytes <= length; ++i) {
            MpegAudioHeader header{};
            if (block[i] != 0xFF || MpegAudioDecoder::ReadHeader(header, block + i) != kMpegAudioNoError)
                continue;
            const std::int64_t next = at + i + MpegAudioDecoder::FrameBytes(header);
            if (next + kHeaderBytes <= end) {
                std::uint8_t nextHeader[kHeaderBytes];
                if (!source.Seek(next, DData::kBegin) || source.Read(sizeof nextHeader, nextHeader) != kHeaderBytes ||
                    !Agrees(header, nextHeader))
                    continue;
            }
            return window.OpenWindow(source, at + i, end - (at + i));
        }
    }
    return false;
}

std::uint32_t DgameMp3::FindFrameStart(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t from)
{
    for (std::uint64_t at = from; at + kHeaderBytes <= bytes; ++at) {
        MpegAudioHeader header{};
        if (data[at] != 0xFF || MpegAudioDecoder::ReadHeader(header, data + at) != kMpegAudioNoError)
            continue;
        const std::uint64_t next = at + static_cast<std::uint64_t>(MpegAudioDecoder::FrameBytes(header));
        if (next + kHeaderBytes <= bytes && !Agrees(header, data + next))
            continue;
        return static_cast<std::uint32_t>(at);
    }
    return bytes;
}

bool DgameMp3::Create()
{
    if (state_)
        return false;
    // Value-initialised: the block starts zero-filled, as the tables expect.
    state_.Create();
    MpegAudioDecoder::BuildTables(*state_);
    flags = kFlagInit;
    return true;
}

bool DgameMp3::Open(const std::uint8_t* first, DData* window)
{
    if (!state_)
        return false;
    MpegAudioStreamInfo info{};
    WAVEFORMATEX decoded{};
    if (!MpegAudioDecoder::GetStreamInfo(first, kFirstBytes, info, *state_, false) ||
        !MakeDecodedFormat(info.outputChannels, info.samplingRate, decoded) || info.smallestFrameSize <= 0)
        return false;
    std::uint64_t frames = 0;
    if (window) {
        const std::int64_t size = window->GetSize();
        if (size < 0)
            return false;
        // No stream holds more frames than frames of the smallest size fit
        // in its data, whatever its header claims. A variable-rate header
        // without a count gives no length: the frames themselves do, since
        // that bound would leave a sound's voice up to ten times too long.
        const std::uint64_t most = static_cast<std::uint64_t>(size) / static_cast<std::uint64_t>(info.smallestFrameSize);
        if (info.bitRate != 0)
            frames = most;
        else if (info.frameCount > 0)
            frames = std::min<std::uint64_t>(static_cast<std::uint64_t>(info.frameCount), most);
        else
            frames = CountFrames(*window, size, info.header);
    }
    format = decoded;
    inputNeed = static_cast<std::uint32_t>(info.largestFrameSize);
    frameOutput = static_cast<std::uint32_t>(info.outputBytesPerFrame);
    pcmLength = SaturatedByteCount(frames, frameOutput);
    state_->reduction = 0;
    state_->outputOption = kMpegOutputAsStored;
    state_->frequencyLimit = info.samplingRate;
    return true;
}

std::uint32_t DgameMp3::DecodeFrame(std::uint8_t* output, const std::uint8_t* input, std::uint32_t inputBytes)
{
    if (!state_)
        return 0;
    if (flags & kFlagInit) {
        // The decoder must make frames of the format fixed at Open, whatever
        // frame it is started on.
        if (!MpegAudioDecoder::Init(input, *state_, inputBytes) ||
            state_->outputBytesPerFrame != static_cast<std::int32_t>(frameOutput) ||
            state_->samplingRate != static_cast<std::int32_t>(format.nSamplesPerSec) ||
            state_->outputChannels != format.nChannels)
            return 0;
        flags &= ~kFlagInit;
    }
    MpegAudioFrame frame{};
    frame.input = input;
    frame.inputBytes = inputBytes;
    frame.output = output;
    frame.outputBytes = frameOutput;
    return MpegAudioDecoder::DecodeFrame(*state_, frame) ? frame.inputBytes : 0;
}

bool DgameMp3::Close()
{
    if (!state_)
        return false;
    state_.Release();
    format = WAVEFORMATEX{};
    pcmLength = 0;
    inputNeed = 0;
    frameOutput = 0;
    flags = 0;
    return true;
}

} // namespace dbtl
