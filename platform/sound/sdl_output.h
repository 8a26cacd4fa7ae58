#pragma once

#include "platform/sound/sound_driver.h"

namespace dsound {

// The audio output of SDL2: SDL's audio thread calls the mixer for every
// period of 512 frames at the device format.
class SdlSoundDriver : public SoundDriver {
public:
    std::string Description() override;
    // The name of SDL's audio driver in use ("pulseaudio", "alsa", "dummy",
    // ...), or "SDL2" before one is open.
    std::string Module() override;
    std::unique_ptr<AudioOutput> Open(const std::shared_ptr<Mixer>& mixer) override;
};

} // namespace dsound
