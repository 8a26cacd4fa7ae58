/*
 * Checks GetClientRect through whichever client-size provider is in use. By default it reads an
 * SDL window's size; once set, it asks the fake Direct3D system or the headless screen instead. A
 * fake device created or reset with a zero back-buffer size takes the client size from the same
 * provider. TearDown clears the provider so each test starts from the default.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "platform/d3d/d3d9.h"
#include "platform/d3d/fake/fake_system.h"
#include "platform/d3d/gl/egl_screen.h"
#include "platform/win/client_rect.h"
#include "platform/win/sdl_window.h"

namespace {

HWND someWindow()
{
    // The address of a static int gives a stable, non-null handle for providers that do not need a
    // real window.
    static int window;
    return reinterpret_cast<HWND>(&window);
}

struct Size {
    int32_t width;
    int32_t height;
    bool operator==(const Size&) const = default;
};

Size clientSizeOf(HWND window)
{
    // The rect is prefilled with 7s so that zero left and top values must come from GetClientRect.
    // The checks above the return hold even when the call fails, so a failing call still zeroes
    // left and top.
    RECT rect{7, 7, 7, 7};
    const bool found = GetClientRect(window, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    return found ? Size{rect.right, rect.bottom} : Size{-1, -1};
}

class ClientRectTest : public ::testing::Test {
protected:
    void TearDown() override { win::setClientSizeProvider(nullptr); }
};

TEST_F(ClientRectTest, SdlWindowsAnswerTheirSizeByDefault)
{
    // The dummy SDL driver lets a hidden window exist without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("faceoff", 0, 0, 123, 45, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();

    EXPECT_EQ(clientSizeOf(hwndFromSdlWindow(window)), (Size{123, 45}));
    SDL_SetWindowSize(window, 200, 150);
    EXPECT_EQ(clientSizeOf(hwndFromSdlWindow(window)), (Size{200, 150}));
    // A null window, and a null rect pointer, both make GetClientRect fail.
    EXPECT_EQ(clientSizeOf(nullptr), (Size{-1, -1}));
    EXPECT_FALSE(GetClientRect(hwndFromSdlWindow(window), nullptr));

    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(ClientRectTest, TheFakeSystemAndItsDevicesAgreeOnTheClientSize)
{
    auto system = std::make_shared<d3d9::FakeSystem>();
    system->adapters.push_back(d3d9::FakeAdapter::typical());
    system->windowWidth = 320;
    system->windowHeight = 200;
    win::setClientSizeProvider(system);
    EXPECT_EQ(clientSizeOf(someWindow()), (Size{320, 200}));
    EXPECT_EQ(clientSizeOf(nullptr), (Size{-1, -1}));

    IDirect3D9* d3d = d3d9::createFakeDirect3D(system);
    D3DPRESENT_PARAMETERS params{};
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    // With zero back-buffer sizes in the parameters, CreateDevice fills them in from the
    // provider's client size of 320 by 200.
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, someWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                &device),
              D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 320u);
    EXPECT_EQ(params.BackBufferHeight, 200u);

    // A reset to size 0 follows a resized window.
    system->windowWidth = 100;
    system->windowHeight = 60;
    params.BackBufferWidth = 0;
    params.BackBufferHeight = 0;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->presentParameters().BackBufferWidth, 100u);
    EXPECT_EQ(device->presentParameters().BackBufferHeight, 60u);
    EXPECT_EQ(clientSizeOf(someWindow()), (Size{100, 60}));

    // Both releases must return zero, meaning the test holds the last reference to each object.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(ClientRectTest, TheHeadlessScreenAnswersItsConfiguredSize)
{
    d3d9::HeadlessScreenSettings settings;
    settings.clientWidth = 96;
    settings.clientHeight = 64;
    auto screen = std::make_shared<d3d9::HeadlessScreen>(settings);
    win::setClientSizeProvider(screen);
    EXPECT_EQ(clientSizeOf(someWindow()), (Size{96, 64}));
    screen->setClientSize(50, 40);
    EXPECT_EQ(clientSizeOf(someWindow()), (Size{50, 40}));
    EXPECT_EQ(clientSizeOf(nullptr), (Size{-1, -1}));
}

} // namespace
