/*
 * Builds RIFF WAVE files in memory as byte strings. Wave16File checks the channel count, rate,
 * frame alignment and size, then packs the samples little-endian and passes them with a 16-bit
 * format to WavePcmFile. WavePcmFile writes the RIFF header, a 16-byte fmt chunk and the data
 * chunk.
 */
#include "tools/wave/wave_writer.h"

#include "platform/sound/pcm_format.h"

namespace tools {

namespace {

constexpr std::uint32_t kPcmFormatBytes = 16;
// What a RIFF size can count, less the header chunks around the data.
constexpr std::size_t kLargestData = 0xFFFFFFFFu - 64;

void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

void PutU16(std::string& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value));
    out.push_back(static_cast<char>(value >> 8));
}

} // namespace

std::string WavePcmFile(const WAVEFORMATEX& format, std::string_view pcm)
{
    std::string out = "RIFF";
    const std::uint32_t pad = pcm.size() & 1;
    // Counts "WAVE", both chunk headers, the fmt body, the data and its pad: 4410 mono samples
    // make 8820 data bytes and a size of 8856.
    PutU32(out, static_cast<std::uint32_t>(4 + 8 + kPcmFormatBytes + 8 + pcm.size() + pad));
    out += "WAVEfmt ";
    PutU32(out, kPcmFormatBytes);
    PutU16(out, WAVE_FORMAT_PCM);
    PutU16(out, format.nChannels);
    PutU32(out, format.nSamplesPerSec);
    PutU32(out, format.nAvgBytesPerSec);
    PutU16(out, format.nBlockAlign);
    PutU16(out, format.wBitsPerSample);
    out += "data";
    // The data size records the unpadded length; the pad byte lies outside it.
    PutU32(out, static_cast<std::uint32_t>(pcm.size()));
    out.append(pcm);
    if (pad)
        out.push_back('\0');
    return out;
}

std::string Wave16File(int channels, std::uint32_t rate, const std::vector<std::int16_t>& samples,
                       std::string& error)
{
    if (channels != 1 && channels != 2) {
        error = "a WAVE file here has 1 or 2 channels, not " + std::to_string(channels);
        return {};
    }
    if (rate == 0) {
        error = "a WAVE file needs a sample rate above 0";
        return {};
    }
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        error = "the samples are not whole frames of " + std::to_string(channels) + " channels";
        return {};
    }
    // Two bytes per sample, so this keeps the RIFF and data sizes from wrapping in their 32-bit
    // casts.
    if (samples.size() > kLargestData / 2) {
        error = "the samples do not fit a WAVE file";
        return {};
    }
    std::string pcm;
    pcm.reserve(samples.size() * 2);
    for (const std::int16_t sample : samples)
        PutU16(pcm, static_cast<std::uint16_t>(sample));
    return WavePcmFile(dsound::PcmFormat(static_cast<std::uint16_t>(channels), rate, 16), pcm);
}

} // namespace tools
