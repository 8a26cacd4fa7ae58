// Tools: a sound file decoded whole to PCM through DWave.

#include "tools/sound/decoded_sound.h"

#include "base/dbtl/ddata.h"
#include "base/text/convert.h"
#include "sound/dwave.h"

#include <vector>

namespace tools {

namespace {

// The number of bytes asked of each Read call.
constexpr std::int32_t kReadPiece = 65536;

} // namespace

bool DecodeSoundFile(const std::string& path, DecodedSound& sound, std::string& error)
{
    dbtl::DData file;
    // The UTF-8 path is converted to Shift-JIS for DData.
    if (!file.Open(text::utf8ToSjis(path).c_str(), dbtl::DData::kRead)) {
        error = "cannot open " + path;
        return false;
    }
    dbtl::DWave wave;
    if (!wave.Open(file) || !wave.BeginDecode()) {
        error = path + " is not a sound file that can be decoded";
        return false;
    }
    // Values from any earlier use of sound are overwritten, and pcm is cleared before reading.
    sound.kind = wave.kind;
    sound.format = wave.format;
    sound.pcmLength = wave.pcmLength;
    sound.pcm.clear();
    std::vector<char> piece(kReadPiece);
    // Reading stops at the first Read that gives zero or less, so pcm holds what came before and
    // is not checked against pcmLength.
    for (;;) {
        const std::int32_t got = wave.Read(piece.data(), kReadPiece);
        if (got <= 0)
            break;
        sound.pcm.append(piece.data(), static_cast<std::size_t>(got));
    }
    return true;
}

} // namespace tools
