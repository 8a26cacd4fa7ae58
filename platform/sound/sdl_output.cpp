/*
 * Drives the mixer from SDL2's audio callback at the mix format. Open initialises SDL's audio
 * subsystem and opens the default device with the mixer as callback user data. It then wraps the
 * device in SdlOutput, which keeps the mixer alive through its shared_ptr, and unpauses it.
 * Destruction closes the device, then quits the subsystem, balancing the init in Open.
 */
#include "platform/sound/sdl_output.h"

#include "platform/sound/mixer.h"

#include <SDL.h>

namespace dsound {

namespace {

constexpr Uint16 kPeriodFrames = 512;

class SdlOutput : public AudioOutput {
public:
    SdlOutput(std::shared_ptr<Mixer> mixer, SDL_AudioDeviceID device) : mixer_(std::move(mixer)), device_(device) {}
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    ~SdlOutput() override
    {
        // Closing waits for a callback in progress, so the mixer is not used
        // after this.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Start() { SDL_PauseAudioDevice(device_, 0); }

    static void Fill(void* user, Uint8* stream, int length)
    {
        auto* mixer = static_cast<Mixer*>(user);
        // length is in bytes, and 4 bytes make a frame: 2048 bytes give 512 frames.
        mixer->Mix(reinterpret_cast<int16_t*>(stream),
                   static_cast<uint32_t>(length) / (kMixChannels * sizeof(int16_t)));
    }

private:
    std::shared_ptr<Mixer> mixer_;
    SDL_AudioDeviceID device_;
};

} // namespace

std::string SdlSoundDriver::Description()
{
    return "Default audio device";
}

std::string SdlSoundDriver::Module()
{
    const char* name = SDL_GetCurrentAudioDriver();
    // SDL returns null while no audio driver is initialised.
    return name ? name : "SDL2";
}

std::unique_ptr<AudioOutput> SdlSoundDriver::Open(const std::shared_ptr<Mixer>& mixer)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    SDL_AudioSpec wanted{};
    wanted.freq = kMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kMixChannels;
    wanted.samples = kPeriodFrames;
    wanted.callback = &SdlOutput::Fill;
    // The raw pointer stays valid because SdlOutput owns the mixer until the device is closed.
    wanted.userdata = mixer.get();
    // No changes allowed: SDL converts our format to the hardware's.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        // The init is undone on failure so subsystem counts stay balanced.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto output = std::make_unique<SdlOutput>(mixer, device);
    output->Start();
    return output;
}

} // namespace dsound
