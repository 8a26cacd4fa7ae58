#pragma once

#include "played_events.h"

#include "platform/msw/sdl_backend.h"
#include "platform/msw/view/imgui_view.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

namespace msw_test {

// SDL's video on its dummy driver, which shows nobody anything; a fixture
// calls it under ASSERT_NO_FATAL_FAILURE and SDL_Quit when it is done.
inline void startDummyVideo()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
}

// A fixture with the SDL back end under SDL's dummy video driver, drawing
// with the dialogs' view, SDL's events and time played by the test. The
// fixture selects the back end it wants over `sdl`.
template <typename Base>
class PlayedSdlView : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_NO_FATAL_FAILURE(startDummyVideo());
        view = std::make_shared<msw::view::ImguiView>();
        events = std::make_shared<PlayedEvents>();
        sdl = std::make_shared<msw::SdlBackend>(view, events);
    }

    void TearDown() override
    {
        Base::TearDown();
        sdl.reset();
        view.reset();
        SDL_Quit();
    }

    std::shared_ptr<msw::view::ImguiView> view;
    std::shared_ptr<PlayedEvents> events;
    std::shared_ptr<msw::SdlBackend> sdl;
};

} // namespace msw_test
