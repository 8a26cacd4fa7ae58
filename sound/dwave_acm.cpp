// RiffDecoder's conversion of stored formats other than PCM through the ACM.
#include "sound/dwave_riff.h"

#include <algorithm>
#include <cstring>

namespace dbtl {

namespace {
// Each conversion step takes 1024 source blocks, but never more than this
// many bytes, so that a format with huge blocks cannot make huge buffers.
constexpr std::uint32_t kBlocksPerStep = 1024;
constexpr std::uint32_t kLargestSourceStep = 1u << 20;
constexpr const char* kCannotConvert = "[DWave] Can't init ACM to '";
} // namespace

bool RiffDecoder::_CheckAcm()
{
    sourceFormat_ = &_StoredFormat();
    if (!_OpenAcm())
        return false;
    _CloseAcm();
    return true;
}

void RiffDecoder::_CloseAcm()
{
    acmStreamClose(acmStream_, 0);
    acmStream_ = nullptr;
}

bool RiffDecoder::_OpenAcm()
{
    format = WAVEFORMATEX{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    pcmLength = 0;
    bool ok = acmFormatSuggest(nullptr, sourceFormat_, &format, sizeof format, ACM_FORMATSUGGESTF_WFORMATTAG) ==
                  MMSYSERR_NOERROR &&
              acmStreamOpen(&acmStream_, nullptr, sourceFormat_, &format, nullptr, 0, 0, 0) == MMSYSERR_NOERROR;
    if (ok && acmStreamSize(acmStream_, sourceLength_, &pcmLength, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) {
        _CloseAcm();
        ok = false;
    }
    if (!ok)
        DWaveMessage(kCannotConvert, stream_.GetName());
    return ok;
}

bool RiffDecoder::_StartConversion()
{
    if (!_OpenAcm())
        return false;
    const std::uint32_t blockAlign = sourceFormat_->nBlockAlign;
    const std::uint32_t blocks = std::clamp<std::uint32_t>(kLargestSourceStep / blockAlign, 1, kBlocksPerStep);
    sourceBlockSize_ = blockAlign * blocks;
    sourceBlock_.Alloc(sourceBlockSize_);
    std::uint32_t outputSize = 0;
    bool ok = acmStreamSize(acmStream_, sourceBlockSize_, &outputSize, ACM_STREAMSIZEF_SOURCE) == MMSYSERR_NOERROR;
    if (ok) {
        output_.Alloc(outputSize);
        acmHeader_ = ACMSTREAMHEADER{};
        acmHeader_.cbStruct = sizeof acmHeader_;
        acmHeader_.pbSrc = sourceBlock_.Get();
        acmHeader_.cbSrcLength = sourceBlockSize_;
        acmHeader_.pbDst = output_.Get();
        acmHeader_.cbDstLength = output_.Size();
        ok = acmStreamPrepareHeader(acmStream_, &acmHeader_, 0) == MMSYSERR_NOERROR;
    }
    if (!ok) {
        DWaveMessage(kCannotConvert, stream_.GetName());
        _CloseAcm();
    }
    return ok;
}

std::int32_t RiffDecoder::_ReadConverted(std::uint8_t* buffer, std::uint32_t n)
{
    return output_.Deliver(buffer, n, [this] { return _ConvertNextBlock(); });
}

int RiffDecoder::_ConvertNextBlock()
{
    // A short last source block is padded with zero bytes to whole blocks;
    // blocks past the padded one would only give samples beyond the end.
    const std::uint32_t t = std::min(sourceRemaining_, sourceBlockSize_);
    if (t == 0)
        return 0;
    if (_ReadData(sourceBlock_.Get(), t) != static_cast<std::int32_t>(t))
        return -1;
    sourceRemaining_ -= t;
    const std::uint32_t blockAlign = sourceFormat_->nBlockAlign;
    const std::uint32_t whole = (t + blockAlign - 1) / blockAlign * blockAlign;
    std::memset(sourceBlock_.Get() + t, 0, whole - t);
    acmHeader_.cbSrcLength = whole;
    if (acmStreamConvert(acmStream_, &acmHeader_, 0) != MMSYSERR_NOERROR)
        return 0;
    output_.Fill(acmHeader_.cbDstLengthUsed);
    return acmHeader_.cbDstLengthUsed > 0 ? 1 : 0;
}

} // namespace dbtl
