/*
 * Parses the oggwrite arguments and decodes each input into a 16-bit OggVorbisLink. Every link
 * gets the same quality and comments. The links go to WriteOggVorbis, and the result is written
 * through WriteFileAtomically. Decode, encode and write failures print the message and return 1;
 * malformed options return 2.
 */
#include "tools/ogg/oggwrite_command.h"

#include "tools/file_output.h"
#include "tools/ogg/ogg_vorbis_writer.h"
#include "tools/sound/decoded_sound.h"

#include <cstdlib>

namespace tools {

namespace {

constexpr char kOggwriteUsage[] = "usage: oggwrite [-q QUALITY] [-c NAME=VALUE]... OUTPUT INPUT...\n";

// Accepts only when strtof consumed the whole non-empty text, so "0.5x" fails; the range is
// checked later, by WriteOggVorbis.
bool ParseQuality(const std::string& text, float& quality)
{
    char* end = nullptr;
    quality = std::strtof(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// The 16-bit samples of a decoded sound, as a link.
bool ToLink(const std::string& path, const DecodedSound& sound, OggVorbisLink& link, std::string& error)
{
    if (sound.format.wFormatTag != WAVE_FORMAT_PCM || sound.format.wBitsPerSample != 16) {
        error = path + " does not decode to 16-bit PCM";
        return false;
    }
    link.channels = sound.format.nChannels;
    link.rate = static_cast<int>(sound.format.nSamplesPerSec);
    // Samples are read as little-endian byte pairs, and an odd trailing byte is dropped; for
    // example, bytes 0xFF, 0xFF become -1.
    link.samples.resize(sound.pcm.size() / 2);
    for (std::size_t i = 0; i < link.samples.size(); ++i) {
        const auto low = static_cast<unsigned char>(sound.pcm[2 * i]);
        const auto high = static_cast<unsigned char>(sound.pcm[2 * i + 1]);
        link.samples[i] = static_cast<std::int16_t>(low | high << 8);
    }
    return true;
}

} // namespace

int RunOggwriteCommand(const std::vector<std::string>& arguments, std::ostream& err)
{
    float quality = 0.4f;
    std::vector<std::string> comments;
    std::size_t next = 0;
    // Any two-character argument beginning with '-' is taken as an option with a value. A later -q
    // overrides an earlier one, and each -c adds a comment in order.
    for (; next < arguments.size() && arguments[next].size() == 2 && arguments[next][0] == '-'; next += 2) {
        const std::string& option = arguments[next];
        if (next + 1 >= arguments.size() || (option != "-q" && option != "-c") ||
            (option == "-q" && !ParseQuality(arguments[next + 1], quality)) ||
            (option == "-c" && arguments[next + 1].find('=') == std::string::npos)) {
            err << kOggwriteUsage;
            return 2;
        }
        if (option == "-c")
            comments.push_back(arguments[next + 1]);
    }
    // OUTPUT and at least one INPUT must remain after the options.
    if (arguments.size() < next + 2) {
        err << kOggwriteUsage;
        return 2;
    }
    std::vector<OggVorbisLink> links;
    std::string error;
    for (std::size_t i = next + 1; i < arguments.size(); ++i) {
        DecodedSound sound;
        OggVorbisLink link;
        if (!DecodeSoundFile(arguments[i], sound, error) || !ToLink(arguments[i], sound, link, error)) {
            err << "oggwrite: " << error << "\n";
            return 1;
        }
        // A quality outside -0.1 to 1.0 is refused only by WriteOggVorbis, so it exits with 1, not
        // 2.
        link.quality = quality;
        link.comments = comments;
        links.push_back(std::move(link));
    }
    std::string file;
    if (!WriteOggVorbis(links, file, error) || !WriteFileAtomically(arguments[next], file, error)) {
        err << "oggwrite: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace tools
