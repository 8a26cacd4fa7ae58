// Compression manager: conversion streams over the decoder that a format's tag chooses.

#include "platform/sound/msacm.h"

#include "platform/sound/acm_codec.h"
#include "platform/sound/pcm_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The object behind an HACMSTREAM handle: made by acmStreamOpen, deleted by acmStreamClose,
// holding the decoder chosen from the source format.
struct AcmStream {
    std::unique_ptr<acm::BlockDecoder> decoder;
    // One decoded block, so that converting allocates nothing.
    std::vector<int16_t> block;
};

namespace acm {

// The tag alone picks the maker; each maker then checks the rest of the format and its extra bytes
// and gives null on any mismatch.
std::unique_ptr<BlockDecoder> MakeDecoder(const WAVEFORMATEX& format)
{
    switch (format.wFormatTag) {
    case WAVE_FORMAT_IMA_ADPCM:
        return MakeImaAdpcmDecoder(format);
    case WAVE_FORMAT_ADPCM:
        return MakeMsAdpcmDecoder(format);
    case WAVE_FORMAT_ALAW:
    case WAVE_FORMAT_MULAW:
        return MakeG711Decoder(format);
    default:
        return nullptr;
    }
}

} // namespace acm

namespace {

constexpr uint32_t kStreamOpenQuery = 0x1;
constexpr uint32_t kConvertFlags =
    ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END;

// The PCM format every decoder gives: 16-bit, the source's rate and channels.
WAVEFORMATEX PcmOf(const acm::BlockDecoder& decoder)
{
    return dsound::PcmFormat(decoder.Channels(), decoder.Rate(), 16);
}

} // namespace

// Only the default driver, a null handle, is served, and the suggestion is always the decoder's
// PCM format.
MMRESULT acmFormatSuggest(HACMDRIVER driver, const WAVEFORMATEX* source, WAVEFORMATEX* destination,
                          uint32_t destinationSize, uint32_t flags)
{
    if (driver)
        return MMSYSERR_INVALHANDLE;
    if (flags & ~ACM_FORMATSUGGESTF_TYPEMASK)
        return MMSYSERR_INVALFLAG;
    // A 16-byte destination, the format without cbSize, is accepted and gets only those bytes
    // copied below.
    if (!source || !destination || destinationSize < sizeof(WAVEFORMATEX) - sizeof(uint16_t))
        return MMSYSERR_INVALPARAM;
    const std::unique_ptr<acm::BlockDecoder> decoder = acm::MakeDecoder(*source);
    if (!decoder)
        return ACMERR_NOTPOSSIBLE;
    const WAVEFORMATEX pcm = PcmOf(*decoder);
    // Each suggest flag asks that the caller's value in that field be kept; if it differs from
    // what the decoder gives, no suggestion is possible.
    if (((flags & ACM_FORMATSUGGESTF_WFORMATTAG) && destination->wFormatTag != pcm.wFormatTag) ||
        ((flags & ACM_FORMATSUGGESTF_NCHANNELS) && destination->nChannels != pcm.nChannels) ||
        ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) && destination->nSamplesPerSec != pcm.nSamplesPerSec) ||
        ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && destination->wBitsPerSample != pcm.wBitsPerSample))
        return ACMERR_NOTPOSSIBLE;
    const uint32_t copied = destinationSize < sizeof(WAVEFORMATEX) ? destinationSize : sizeof(WAVEFORMATEX);
    std::memcpy(destination, &pcm, copied);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(HACMSTREAM* stream, HACMDRIVER driver, const WAVEFORMATEX* source,
                       const WAVEFORMATEX* destination, const void* filter, uintptr_t, uintptr_t, uint32_t flags)
{
    // The handle is cleared first so that every failure leaves it null.
    if (stream)
        *stream = nullptr;
    if (driver)
        return MMSYSERR_INVALHANDLE;
    if (flags & ~kStreamOpenQuery)
        return MMSYSERR_INVALFLAG;
    // A query only checks the formats, so it needs no handle pointer.
    if (!source || !destination || (!stream && !(flags & kStreamOpenQuery)))
        return MMSYSERR_INVALPARAM;
    std::unique_ptr<acm::BlockDecoder> decoder = acm::MakeDecoder(*source);
    // No filter is supported, and the destination must be the decoder's PCM format; any other
    // conversion is refused.
    if (!decoder || filter || !dsound::SameFormat(*destination, PcmOf(*decoder)))
        return ACMERR_NOTPOSSIBLE;
    if (flags & kStreamOpenQuery)
        return MMSYSERR_NOERROR;
    // The scratch block holds one decoded block, samplesPerBlock times channels samples, sized
    // once so that converting allocates nothing.
    const size_t samples = decoder->PcmBlockBytes() / sizeof(int16_t);
    *stream = new AcmStream{std::move(decoder), std::vector<int16_t>(samples)};
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM stream, uint32_t flags)
{
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    if (flags)
        return MMSYSERR_INVALFLAG;
    delete stream;
    return MMSYSERR_NOERROR;
}

// Only whole blocks count and a partial one is dropped: with BlockAlign 256 and PcmBlockBytes
// 1010, 1000 source bytes give 3 * 1010 = 3030, and 3030 destination bytes give 3 * 256 = 768.
MMRESULT acmStreamSize(HACMSTREAM stream, uint32_t input, uint32_t* output, uint32_t flags)
{
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    if (flags & ~ACM_STREAMSIZEF_DESTINATION)
        return MMSYSERR_INVALFLAG;
    if (!output)
        return MMSYSERR_INVALPARAM;
    const acm::BlockDecoder& decoder = *stream->decoder;
    uint64_t size;
    if (flags & ACM_STREAMSIZEF_DESTINATION)
        size = static_cast<uint64_t>(input / decoder.PcmBlockBytes()) * decoder.BlockAlign();
    else
        size = static_cast<uint64_t>(input / decoder.BlockAlign()) * decoder.PcmBlockBytes();
    // The product is taken in 64 bits so that a size beyond 32 bits is refused rather than
    // wrapped.
    if (size > UINT32_MAX)
        return ACMERR_NOTPOSSIBLE;
    *output = static_cast<uint32_t>(size);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, uint32_t flags)
{
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    if (flags)
        return MMSYSERR_INVALFLAG;
    if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER) || !header->pbSrc || !header->pbDst)
        return MMSYSERR_INVALPARAM;
    // Preparing only checks the buffers and sets the mark; converting and unpreparing refuse
    // headers without it.
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, uint32_t flags)
{
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    if (flags)
        return MMSYSERR_INVALFLAG;
    if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER))
        return MMSYSERR_INVALPARAM;
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED))
        return ACMERR_UNPREPARED;
    header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER* header, uint32_t flags)
{
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    if (flags & ~kConvertFlags)
        return MMSYSERR_INVALFLAG;
    if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER))
        return MMSYSERR_INVALPARAM;
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED))
        return ACMERR_UNPREPARED;
    const acm::BlockDecoder& decoder = *stream->decoder;
    // Only as many whole blocks as both buffers can hold are converted; source bytes left over
    // show up as the gap between cbSrcLength and cbSrcLengthUsed.
    const uint32_t blocks =
        std::min(header->cbSrcLength / decoder.BlockAlign(), header->cbDstLength / decoder.PcmBlockBytes());
    header->cbSrcLengthUsed = 0;
    header->cbDstLengthUsed = 0;
    // The decoders hold no state between blocks, so every block converts on
    // its own and a stream needs no start or end handling.
    int16_t* pcm = stream->block.data();
    MMRESULT result = MMSYSERR_NOERROR;
    for (uint32_t b = 0; b < blocks; ++b) {
        // A malformed block stops the loop: the used lengths then cover only the blocks before it,
        // and the header is still marked done while MMSYSERR_ERROR is returned.
        if (!decoder.Decode(header->pbSrc + static_cast<size_t>(b) * decoder.BlockAlign(), pcm)) {
            result = MMSYSERR_ERROR;
            break;
        }
        // Samples are decoded into the stream's own int16_t block and copied by bytes, so pbDst
        // plus its running byte offset needs no int16_t alignment.
        std::memcpy(header->pbDst + header->cbDstLengthUsed, pcm, decoder.PcmBlockBytes());
        header->cbSrcLengthUsed += decoder.BlockAlign();
        header->cbDstLengthUsed += decoder.PcmBlockBytes();
    }
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
    return result;
}
