#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace dsound {

class Mixer;

// A running output: pulls mixed frames from a mixer until destroyed.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};

// Calls of the device that a driver can make fail, for tests of the callers'
// failure paths.
enum SoundFault : uint32_t {
    kFaultCooperativeLevel = 1u << 0,
    kFaultCreatePrimary = 1u << 1,
    kFaultSetFormat = 1u << 2,
    kFaultCreateBuffer = 1u << 3,
    kFaultDuplicate = 1u << 4,
};

// What DirectSoundCreate opens and DirectSoundEnumerateA lists: the SDL2
// audio output by default, or a headless output that tests pump by hand.
class SoundDriver {
public:
    virtual ~SoundDriver() = default;

    // The device's name and the driver's module, as the enumeration lists them.
    virtual std::string Description() = 0;
    virtual std::string Module() = 0;
    // Starts an output on the mixer; null when no device can be opened.
    virtual std::unique_ptr<AudioOutput> Open(const std::shared_ptr<Mixer>& mixer) = 0;
    // The SoundFault bits that make their calls fail.
    virtual uint32_t Faults() { return 0; }
};

// The driver of the devices created from now on. Chosen by the main thread
// before the device is created; null selects the default again.
void SelectSoundDriver(std::shared_ptr<SoundDriver> driver);
std::shared_ptr<SoundDriver> SelectedSoundDriver();

} // namespace dsound
