// snddec tool: its command line: a sound decoded, described and written as a WAVE file.

#include "tools/snddec/snddec_command.h"

#include "tools/file_output.h"
#include "tools/sound/decoded_sound.h"
#include "tools/wave/wave_writer.h"

namespace tools {

// Needs exactly INPUT and OUTPUT. The description is printed before the WAVE is written, so a
// failed write still leaves it on out and returns 1.
int RunSnddecCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 2) {
        err << "usage: snddec INPUT OUTPUT.wav\n";
        return 2;
    }
    DecodedSound sound;
    std::string error;
    if (!DecodeSoundFile(arguments[0], sound, error)) {
        err << "snddec: " << error << "\n";
        return 1;
    }
    // The printed fields come straight from the decoded WAVEFORMATEX; pcmLength is the decoder's
    // figure, not the size of pcm.
    const WAVEFORMATEX& f = sound.format;
    out << "kind " << sound.kind << "\n"
        << "format tag " << f.wFormatTag << ", " << f.nChannels << " channels, " << f.nSamplesPerSec << " Hz, "
        << f.nAvgBytesPerSec << " bytes/s, block align " << f.nBlockAlign << ", " << f.wBitsPerSample
        << " bits, extra size " << f.cbSize << "\n"
        << "pcmLength " << sound.pcmLength << "\n";
    if (!WriteFileAtomically(arguments[1], WavePcmFile(f, sound.pcm), error)) {
        err << "snddec: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace tools
