#include "tools/sound/decoded_sound.h"

#include "base/dbtl/ddata.h"
#include "base/text/convert.h"
#include "sound/dwave.h"

#include <vector>

namespace tools {

namespace {

constexpr std::int32_t kReadPiece = 65536;
constexpr std::uint32_t kPcmFormatBytes = 16;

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

bool DecodeSoundFile(const std::string& path, DecodedSound& sound, std::string& error)
{
    dbtl::DData file;
    if (!file.Open(text::utf8ToSjis(path).c_str(), dbtl::DData::kRead)) {
        error = "cannot open " + path;
        return false;
    }
    dbtl::DWave wave;
    if (!wave.Open(file) || !wave.BeginDecode()) {
        error = path + " is not a sound file that can be decoded";
        return false;
    }
    sound.kind = wave.kind;
    sound.format = wave.format;
    sound.pcmLength = wave.pcmLength;
    sound.pcm.clear();
    std::vector<char> piece(kReadPiece);
    for (;;) {
        const std::int32_t got = wave.Read(piece.data(), kReadPiece);
        if (got <= 0)
            break;
        sound.pcm.append(piece.data(), static_cast<std::size_t>(got));
    }
    return true;
}

std::string WavePcmFile(const WAVEFORMATEX& format, std::string_view pcm)
{
    std::string out = "RIFF";
    const std::uint32_t pad = pcm.size() & 1;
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
    PutU32(out, static_cast<std::uint32_t>(pcm.size()));
    out.append(pcm);
    if (pad)
        out.push_back('\0');
    return out;
}

} // namespace tools
