// Reads any bytes as the note list of a tune and plays what it accepts.
// Seed it with the demo's note lists.
#include "tools/wave/synth.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tools::Tune tune;
    tune.rate = 1000;
    tune.tempo = 600;
    tune.voices.emplace_back();
    std::string error;
    if (!tools::ParseNotes(std::string(reinterpret_cast<const char*>(data), size), tune.voices[0].notes, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    // The highest note named is B#8, the C of octave 9 (8,372 Hz).
    for (const tools::Note& note : tune.voices[0].notes) {
        if (!(note.beats > 0.0) || note.frequency < 0.0 || note.frequency > 8400.0)
            __builtin_trap();
    }
    // A minute of the tune at most keeps each run short.
    if (tune.Seconds() <= 60.0 && tools::RenderTune(tune).size() != static_cast<std::size_t>(tune.Seconds() * 1000 + 0.5))
        __builtin_trap();
    return 0;
}
