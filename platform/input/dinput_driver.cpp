// Input devices: the driver that the DirectInput layer stands on, as selected (SDL2 by default).

#include "platform/input/dinput_driver.h"

#include "platform/input/dinput_sdl_driver.h"

namespace dinput8 {

namespace {

std::shared_ptr<InputDriver>& selected()
{
    static std::shared_ptr<InputDriver> driver;
    return driver;
}

} // namespace

void SelectInputDriver(std::shared_ptr<InputDriver> driver)
{
    selected() = std::move(driver);
}

std::shared_ptr<InputDriver> SelectedInputDriver()
{
    if (!selected())
        selected() = std::make_shared<SdlInputDriver>();
    return selected();
}

} // namespace dinput8
