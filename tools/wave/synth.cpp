/*
 * Turns a sound or tune description into mono 16-bit samples, and reads the note and waveform
 * names used to describe them. RenderSound runs one Oscillator per layer over the whole length;
 * RenderTune runs one per voice across that voice's notes. Each adds its output, shaped by Gain,
 * into a shared mix of doubles, and ToSamples then scales the whole mix to the requested peak.
 * Noise comes from an xorshift source seeded from the description's seed plus the layer or voice
 * index, so the noise depends only on the description. ParseNotes and ParseNote turn a tune's text
 * into the Note list that RenderTune plays.
 */
#include "tools/wave/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tools {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Xorshift: cheap, and the same numbers on every machine.
class NoiseSource {
public:
    // A zero state would stay zero under the shifts and xors below, so a seed of 0 is replaced by
    // a fixed nonzero start.
    explicit NoiseSource(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}

    // A value in [-1, 1).
    double Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The 32-bit state divided by 2^31 lies in [0, 2), so subtracting 1 gives the documented
        // range.
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// One instance serves a whole layer or voice, so its phase and filter state carry on from note to
// note.
class Oscillator {
public:
    Oscillator(Waveform wave, std::uint32_t rate, std::uint32_t seed) : wave_(wave), rate_(rate), noise_(seed) {}

    double Next(double frequency)
    {
        // Cycles per sample: 440 Hz at 22050 Hz gives about 0.01995.
        const double step = frequency / rate_;
        double value = 0.0;
        switch (wave_) {
        case Waveform::Sine:
            value = std::sin(kTwoPi * phase_);
            break;
        case Waveform::Square:
            value = phase_ < 0.5 ? 1.0 : -1.0;
            break;
        case Waveform::Saw:
            value = 2.0 * phase_ - 1.0;
            break;
        case Waveform::Triangle:
            value = 4.0 * std::abs(phase_ - 0.5) - 1.0;
            break;
        case Waveform::Noise: {
            // A one-pole low-pass: the corner at `frequency`.
            const double share = 1.0 - std::exp(-kTwoPi * std::min(step, 0.5));
            filtered_ += share * (noise_.Next() - filtered_);
            value = filtered_;
            break;
        }
        }
        phase_ += step;
        // Dropping the whole part keeps the phase in [0, 1) even for steps of a cycle or more.
        phase_ -= std::floor(phase_);
        return value;
    }

private:
    Waveform wave_;
    double rate_;
    NoiseSource noise_;
    double phase_ = 0.0;
    double filtered_ = 0.0;
};

// Attack 0.005 gives 0.5 at t = 0.0025; decay 0.3 multiplies by about 0.368 at 0.3 s past the
// attack; release 0.02 halves the gain when 0.01 s are left and reaches 0 at `length`.
double Gain(const Envelope& envelope, double t, double length)
{
    double gain = 1.0;
    if (envelope.attack > 0.0 && t < envelope.attack)
        gain = t / envelope.attack;
    if (envelope.decay > 0.0 && t > envelope.attack)
        gain *= std::exp(-(t - envelope.attack) / envelope.decay);
    const double left = length - t;
    if (envelope.release > 0.0 && left < envelope.release)
        gain *= std::max(0.0, left / envelope.release);
    return gain;
}

// From `from` at share 0 to `to` at share 1, evenly in pitch when both are
// above 0.
double Glide(double from, double to, double share)
{
    // 220 to 880 Hz at share 0.5 gives 440, the pitch midway.
    if (from > 0.0 && to > 0.0)
        return from * std::pow(to / from, share);
    return from + (to - from) * share;
}

std::size_t SampleAt(double seconds, std::uint32_t rate)
{
    // Negative times clamp to sample 0; 0.2 s at 22050 Hz is sample 4410.
    return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * rate));
}

// The mix scaled so that its loudest sample is `peak` of full scale.
std::vector<std::int16_t> ToSamples(const std::vector<double>& mix, double peak)
{
    double loudest = 0.0;
    for (const double value : mix)
        loudest = std::max(loudest, std::abs(value));
    // Clamping the peak keeps every scaled sample within 32767, so the cast cannot overflow: peak
    // 0.8 with a loudest value of 2.0 maps 2.0 to 26214. A silent mix gets scale 0.
    const double scale = loudest > 0.0 ? std::clamp(peak, 0.0, 1.0) * 32767.0 / loudest : 0.0;
    std::vector<std::int16_t> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * scale));
    return samples;
}

int Semitone(char letter)
{
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
    }
}

bool ParseNote(const std::string& word, Note& note)
{
    const std::size_t colon = word.find(':');
    const std::string name = word.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string beats = word.substr(colon + 1);
        char* end = nullptr;
        note.beats = std::strtod(beats.c_str(), &end);
        // The whole text after the colon must be a finite positive number, so "C4:" and "C4:2x"
        // fail; without a colon the beats keep the default of 1.
        if (beats.empty() || end != beats.c_str() + beats.size() || !std::isfinite(note.beats) || note.beats <= 0.0)
            return false;
    }
    if (name == "R" || name == "r") {
        note.frequency = 0.0;
        return true;
    }
    if (name.size() < 2 || name.size() > 3)
        return false;
    // The letter may be either case, but a flat must be a lowercase 'b'.
    int semitone = Semitone(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    if (semitone < 0)
        return false;
    if (name.size() == 3) {
        if (name[1] != '#' && name[1] != 'b')
            return false;
        semitone += name[1] == '#' ? 1 : -1;
    }
    const char octave = name.back();
    if (octave < '0' || octave > '8')
        return false;
    // A4 gives 12·5+9 = 69 and so 440 Hz; C4 gives 60, about 261.63 Hz; Cb4 gives 59, the same
    // pitch as B3.
    const int key = 12 * (octave - '0' + 1) + semitone;
    note.frequency = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    return true;
}

} // namespace

bool ParseWaveform(const std::string& name, Waveform& wave)
{
    static const std::pair<const char*, Waveform> kNames[] = {{"sine", Waveform::Sine},
        {"square", Waveform::Square}, {"saw", Waveform::Saw}, {"triangle", Waveform::Triangle},
        {"noise", Waveform::Noise}};
    for (const auto& [text, kind] : kNames) {
        if (name == text) {
            wave = kind;
            return true;
        }
    }
    return false;
}

double Tune::Seconds() const
{
    double longest = 0.0;
    for (const TuneVoice& voice : voices) {
        double beats = 0.0;
        for (const Note& note : voice.notes)
            beats += note.beats;
        longest = std::max(longest, beats);
    }
    // For example, 8 beats at 120 beats a minute last 4 seconds.
    return longest * 60.0 / tempo;
}

std::vector<std::int16_t> RenderSound(const SynthSound& sound)
{
    // The negated test also rejects a NaN length, and a negative length yields no samples through
    // SampleAt.
    if (sound.rate == 0 || sound.rate > kHighestSynthRate || sound.layers.empty() ||
        !(sound.length <= kLongestSynthSeconds))
        return {};
    const std::size_t count = SampleAt(sound.length, sound.rate);
    std::vector<double> mix(count, 0.0);
    // The envelope ends on the last sample, which is silent.
    const double last = count > 0 ? static_cast<double>(count - 1) / sound.rate : 0.0;
    for (std::size_t l = 0; l < sound.layers.size(); ++l) {
        const SynthLayer& layer = sound.layers[l];
        // Each layer gets its own seed, so two noise layers do not repeat each other; the sum
        // wraps modulo 2^32.
        Oscillator oscillator(layer.wave, sound.rate, sound.seed + static_cast<std::uint32_t>(l));
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / sound.rate;
            const double frequency = Glide(layer.from, layer.to, t / sound.length);
            mix[i] += layer.volume * Gain(sound.envelope, t, last) * oscillator.Next(frequency);
        }
    }
    return ToSamples(mix, sound.peak);
}

std::vector<std::int16_t> RenderTune(const Tune& tune)
{
    // The tempo is checked before Seconds divides by it, and the negated length test rejects NaN
    // and infinity.
    if (tune.rate == 0 || tune.rate > kHighestSynthRate || tune.voices.empty() || !(tune.tempo > 0.0) ||
        !(tune.Seconds() <= kLongestSynthSeconds))
        return {};
    const double secondsPerBeat = 60.0 / tune.tempo;
    std::vector<double> mix(SampleAt(tune.Seconds(), tune.rate), 0.0);
    for (std::size_t v = 0; v < tune.voices.size(); ++v) {
        const TuneVoice& voice = tune.voices[v];
        Oscillator oscillator(voice.wave, tune.rate, tune.seed + static_cast<std::uint32_t>(v));
        double beat = 0.0;
        for (const Note& note : voice.notes) {
            // Boundaries come from the running beat total, so rounding never drifts: at 120 BPM
            // and 22050 Hz, a half-beat note starting at beat 1 fills samples 11025 up to, but not
            // including, 16538.
            const std::size_t first = SampleAt(beat * secondsPerBeat, tune.rate);
            beat += note.beats;
            const std::size_t end = std::min(mix.size(), SampleAt(beat * secondsPerBeat, tune.rate));
            // Rests and spans that round to nothing still advance the beat, but the oscillator is
            // not stepped through them.
            if (note.frequency <= 0.0 || end <= first)
                continue;
            const double last = static_cast<double>(end - first - 1) / tune.rate;
            for (std::size_t i = first; i < end; ++i) {
                const double t = static_cast<double>(i - first) / tune.rate;
                mix[i] += voice.volume * Gain(voice.envelope, t, last) * oscillator.Next(note.frequency);
            }
        }
    }
    return ToSamples(mix, tune.peak);
}

bool ParseNotes(const std::string& text, std::vector<Note>& notes, std::string& error)
{
    std::size_t at = 0;
    // Blank text gives no notes and still succeeds.
    while ((at = text.find_first_not_of(" \t\r\n", at)) != std::string::npos) {
        const std::size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
        const std::string word = text.substr(at, end - at);
        Note note;
        if (!ParseNote(word, note)) {
            error = "not a note: \"" + word + "\"";
            return false;
        }
        // Notes are appended to what the vector already holds, and on failure the notes read
        // before the bad word stay in it.
        notes.push_back(note);
        at = end;
    }
    return true;
}

} // namespace tools
