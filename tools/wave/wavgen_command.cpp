/*
 * Runs the wavgen command line. The first argument picks a sound or a tune, and the remaining
 * option-value pairs are read into a SynthSound or a Tune. That description is rendered to samples
 * and written as a mono 16-bit WAVE file through WriteFileAtomically to the path in the second
 * argument. Layer and voice options change the layer or voice added last, so they must follow a
 * --layer or --voice, and an unknown option fails the whole parse. Usage errors return 2 with the
 * usage text; render and write failures return 1 with a message.
 */
#include "tools/wave/wavgen_command.h"

#include "tools/file_output.h"
#include "tools/wave/synth.h"
#include "tools/wave/wave_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tools {

namespace {

constexpr char kWavgenUsage[] =
    "usage: wavgen sound OUTPUT [--rate HZ] [--length SECONDS] [--attack S] [--decay S] [--release S]\n"
    "           [--seed N] [--peak SHARE] [--layer WAVE [--from HZ] [--to HZ] [--volume V]]...\n"
    "       wavgen tune OUTPUT [--rate HZ] [--tempo BPM] [--seed N] [--peak SHARE]\n"
    "           [--voice WAVE \"NOTES\" [--volume V] [--attack S] [--decay S] [--release S]]...\n"
    "       WAVE: sine | square | saw | triangle | noise\n";

bool ReadNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be a finite number, so "1.5s", "inf" and "nan" fail.
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

bool ReadNonNegative(const std::string& text, double& value)
{
    return ReadNumber(text, value) && value >= 0.0;
}

bool ReadUnsigned(const std::string& text, std::uint32_t& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    // from_chars accepts no sign and reports values beyond 32 bits, so "-1" and overlarge seeds
    // fail.
    return problem == std::errc() && stop == end && !text.empty();
}

bool ReadRate(const std::string& text, std::uint32_t& rate)
{
    return ReadUnsigned(text, rate) && rate >= 1000 && rate <= kHighestSynthRate;
}

// Any option other than --attack or --decay sets the release, so callers check IsEnvelopeOption
// first.
bool ReadEnvelope(const std::string& option, const std::string& value, Envelope& envelope)
{
    if (option == "--attack")
        return ReadNonNegative(value, envelope.attack);
    if (option == "--decay")
        return ReadNonNegative(value, envelope.decay);
    return ReadNonNegative(value, envelope.release);
}

bool IsEnvelopeOption(const std::string& option)
{
    return option == "--attack" || option == "--decay" || option == "--release";
}

// The options of a sound; false for any it does not take or a bad value.
bool ReadSound(const std::vector<std::string>& arguments, SynthSound& sound)
{
    // Index 0 is the command and 1 the output path; each option then takes exactly one value, and
    // an option without one fails.
    for (std::size_t i = 2; i < arguments.size(); i += 2) {
        const std::string& option = arguments[i];
        if (i + 1 >= arguments.size())
            return false;
        const std::string& value = arguments[i + 1];
        // Taken before this option is applied, so --from, --to or --volume before any --layer
        // leaves ok false.
        const bool inLayer = !sound.layers.empty();
        bool ok = false;
        if (option == "--layer") {
            sound.layers.emplace_back();
            ok = ParseWaveform(value, sound.layers.back().wave);
        } else if (option == "--from" && inLayer) {
            ok = ReadNumber(value, sound.layers.back().from) && sound.layers.back().from > 0.0;
        } else if (option == "--to" && inLayer) {
            ok = ReadNumber(value, sound.layers.back().to) && sound.layers.back().to > 0.0;
        } else if (option == "--volume" && inLayer) {
            ok = ReadNonNegative(value, sound.layers.back().volume);
        } else if (option == "--rate") {
            ok = ReadRate(value, sound.rate);
        } else if (option == "--length") {
            ok = ReadNumber(value, sound.length) && sound.length > 0.0 && sound.length <= kLongestSynthSeconds;
        } else if (IsEnvelopeOption(option)) {
            ok = ReadEnvelope(option, value, sound.envelope);
        } else if (option == "--seed") {
            ok = ReadUnsigned(value, sound.seed);
        } else if (option == "--peak") {
            ok = ReadNonNegative(value, sound.peak) && sound.peak <= 1.0;
        }
        if (!ok)
            return false;
    }
    return !sound.layers.empty();
}

bool ReadTune(const std::vector<std::string>& arguments, Tune& tune, std::string& error)
{
    for (std::size_t i = 2; i < arguments.size(); i += 2) {
        const std::string& option = arguments[i];
        if (i + 1 >= arguments.size())
            return false;
        const std::string& value = arguments[i + 1];
        const bool inVoice = !tune.voices.empty();
        bool ok = false;
        if (option == "--voice") {
            // --voice takes two words, a waveform and the notes; the ++i below and the loop's += 2
            // together step past all three.
            if (i + 2 >= arguments.size())
                return false;
            tune.voices.emplace_back();
            ok = ParseWaveform(value, tune.voices.back().wave);
            // A bad waveform leaves error empty and ends as a usage error, while bad notes set
            // error and end as a failure with that message.
            if (ok && !ParseNotes(arguments[i + 2], tune.voices.back().notes, error))
                return false;
            ++i;
        } else if (option == "--volume" && inVoice) {
            ok = ReadNonNegative(value, tune.voices.back().volume);
        } else if (IsEnvelopeOption(option) && inVoice) {
            ok = ReadEnvelope(option, value, tune.voices.back().envelope);
        } else if (option == "--rate") {
            ok = ReadRate(value, tune.rate);
        } else if (option == "--tempo") {
            ok = ReadNumber(value, tune.tempo) && tune.tempo >= 1.0 && tune.tempo <= 1000.0;
        } else if (option == "--seed") {
            ok = ReadUnsigned(value, tune.seed);
        } else if (option == "--peak") {
            ok = ReadNonNegative(value, tune.peak) && tune.peak <= 1.0;
        }
        if (!ok)
            return false;
    }
    return !tune.voices.empty();
}

} // namespace

int RunWavgenCommand(const std::vector<std::string>& arguments, std::ostream& err)
{
    const std::string command = arguments.empty() ? "" : arguments[0];
    if ((command != "sound" && command != "tune") || arguments.size() < 2) {
        err << kWavgenUsage;
        return 2;
    }
    std::string error;
    std::vector<std::int16_t> samples;
    std::uint32_t rate = 0;
    if (command == "sound") {
        SynthSound sound;
        if (!ReadSound(arguments, sound)) {
            err << kWavgenUsage;
            return 2;
        }
        samples = RenderSound(sound);
        rate = sound.rate;
    } else {
        Tune tune;
        if (!ReadTune(arguments, tune, error)) {
            // ReadTune fills error only for bad notes; any other failure prints the usage and
            // returns 2.
            err << (error.empty() ? kWavgenUsage : "wavgen: " + error + "\n");
            return error.empty() ? 2 : 1;
        }
        // Checked here to give a precise message, because RenderTune would otherwise just return
        // no samples.
        if (!(tune.Seconds() <= kLongestSynthSeconds)) {
            err << "wavgen: the tune is longer than " << kLongestSynthSeconds << " seconds\n";
            return 1;
        }
        samples = RenderTune(tune);
        rate = tune.rate;
    }
    // Reached by a tune whose voices hold no notes, or by a sound too short for one sample.
    if (samples.empty()) {
        err << "wavgen: the description makes no sample\n";
        return 1;
    }
    // Wave16File and the write share error, so either failure prints its own reason.
    const std::string file = Wave16File(1, rate, samples, error);
    if (file.empty() || !WriteFileAtomically(arguments[1], file, error)) {
        err << "wavgen: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace tools
