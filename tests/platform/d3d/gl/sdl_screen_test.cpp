/*
 * Checks that a Direct3D 9 device built on OpenGL presents its back buffer into an SDL window the
 * right way up. SetUp starts SDL video on the offscreen driver and opens a hidden 48 x 32 OpenGL
 * window. It wraps the window in an SdlScreen whose lookup maps only testWindow() to that window,
 * and builds the Direct3D object on that screen. The test then creates a device, clears, presents
 * and reads the window's default framebuffer straight through GL.
 */
#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/d3d/gl/sdl_screen.h"
#include "tests/platform/d3d/gl/gl_device_fixture.h"

namespace {

// SDL's offscreen video driver gives windows with OpenGL contexts and no
// display, so the on-screen path runs wherever headless OpenGL does.
class SdlScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        if (!reason.empty()) {
            GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        }
        // The hint has to be set before SDL_InitSubSystem, since the video driver is chosen when
        // the subsystem starts.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("faceoff", 0, 0, 48, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        screen = std::make_shared<d3d9::SdlScreen>(
            [this](HWND handle) { return handle == testWindow() ? window : nullptr; });
        d3d = d3d9::createGlDirect3D(screen);
        ASSERT_NE(d3d, nullptr);
    }

    void TearDown() override
    {
        // The device goes first because it holds a reference to its Direct3D object. Expecting
        // zero from each makes any leaked reference fail the test.
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window = nullptr;
    std::shared_ptr<d3d9::SdlScreen> screen;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(SdlScreenTest, PresentShowsTheBackBufferTheRightWayUpInTheWindow)
{
    // A width and height of 0 make the device take the window's size, checked next as 48 x 32.
    D3DPRESENT_PARAMETERS params = windowedParameters(0, 0);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                &device),
              D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 48u);
    EXPECT_EQ(params.BackBufferHeight, 32u);
    D3DPRESENT_PARAMETERS unknownWindow = windowedParameters(0, 0);
    // An address that is no window handle: the lookup gives nullptr, so CreateDevice must refuse
    // even though the focus window is known.
    unknownWindow.hDeviceWindow = reinterpret_cast<HWND>(&unknownWindow);
    IDirect3DDevice9* other = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &unknownWindow,
                                &other),
              D3DERR_INVALIDCALL);

    // Green everywhere, red on the top rows of the back buffer.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    // D3DRECT is left, top, right, bottom, so this covers Direct3D rows 0 to 3.
    const D3DRECT top{0, 0, 48, 4};
    ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The window's framebuffer keeps its rows bottom up.
    uint8_t topRow[4] = {}, bottomRow[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL row 31 is the top of a 32-row window, where Direct3D row 0 must appear; GL row 0 is the
    // bottom.
    glReadPixels(0, 31, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, topRow);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottomRow);
    // RGBA bytes: index 0 is red and index 1 is green; 0xFFFF0000 is opaque red in ARGB.
    EXPECT_EQ(topRow[0], 255);
    EXPECT_EQ(topRow[1], 0);
    EXPECT_EQ(bottomRow[0], 0);
    EXPECT_EQ(bottomRow[1], 255);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

}  // namespace
