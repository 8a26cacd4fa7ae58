#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

enum class Waveform { Sine, Square, Saw, Triangle, Noise };

// The waveform of a name ("sine", "square", "saw", "triangle", "noise");
// false for another name.
bool ParseWaveform(const std::string& name, Waveform& wave);

// One oscillator of a sound. Tones glide from `from` to `to` Hz along the
// sound (evenly in pitch); noise is white noise through a low-pass filter
// whose corner glides the same way.
struct SynthLayer {
    Waveform wave = Waveform::Sine;
    double from = 440.0;
    double to = 440.0;
    double volume = 1.0;
};

// Loudness over a sound or a note: a straight rise over `attack` seconds,
// then a fall by e every `decay` seconds (0 holds), and a straight fade to
// silence over the last `release` seconds, so that no sound starts or ends
// with a click.
struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double release = 0.01;
};

// A short sound: the layers mixed under one envelope.
struct SynthSound {
    std::uint32_t rate = 22050;
    double length = 0.2;
    Envelope envelope;
    std::vector<SynthLayer> layers;
    // Noise comes from a generator started from this seed, so the same
    // description makes the same samples on every build.
    std::uint32_t seed = 1;
    // The loudest sample's share of full scale.
    double peak = 0.8;
};

// A note of a tune: a pitch in Hz (0 a rest) held for `beats`.
struct Note {
    double frequency = 0.0;
    double beats = 1.0;
};

// A voice of a tune: its notes one after another, each shaped by the
// envelope.
struct TuneVoice {
    Waveform wave = Waveform::Square;
    double volume = 1.0;
    Envelope envelope{0.005, 0.3, 0.02};
    std::vector<Note> notes;
};

// A tune: its voices side by side from the start, `tempo` beats a minute.
// It lasts as long as its longest voice.
struct Tune {
    // How long the longest voice lasts.
    double Seconds() const;

    std::uint32_t rate = 22050;
    double tempo = 120.0;
    std::vector<TuneVoice> voices;
    std::uint32_t seed = 1;
    double peak = 0.8;
};

// Longer than any sound or tune of a game and a rate above any device's,
// short of a runaway allocation.
constexpr double kLongestSynthSeconds = 600.0;
constexpr std::uint32_t kHighestSynthRate = 192000;

// Mono 16-bit samples; empty for no layers, a rate of 0 or above
// kHighestSynthRate, or a length that makes no sample or is above
// kLongestSynthSeconds.
std::vector<std::int16_t> RenderSound(const SynthSound& sound);
std::vector<std::int16_t> RenderTune(const Tune& tune);

// Notes from text: blank-separated words NAME[:BEATS], NAME a letter A-G,
// an optional '#' or 'b' and an octave 0-8 (A4 is 440 Hz), or 'R' for a
// rest; BEATS a positive number, 1 when left out. False, with the word at
// fault in `error`, for anything else.
bool ParseNotes(const std::string& text, std::vector<Note>& notes, std::string& error);

} // namespace tools
