// Sound device: the driver that DirectSoundCreate opens, as selected (SDL2 by default).

#include "platform/sound/sound_driver.h"

#include "platform/sound/sdl_output.h"

namespace dsound {

namespace {
std::shared_ptr<SoundDriver>& Selected()
{
    static std::shared_ptr<SoundDriver> selected;
    return selected;
}
} // namespace

void SelectSoundDriver(std::shared_ptr<SoundDriver> driver)
{
    Selected() = std::move(driver);
}

std::shared_ptr<SoundDriver> SelectedSoundDriver()
{
    if (!Selected())
        Selected() = std::make_shared<SdlSoundDriver>();
    return Selected();
}

} // namespace dsound
