/*
 * Tests how L3DDevice::Reset reacts to window size, desktop format and lost-device results from
 * the fake back end, and what it does with default-pool resources and screenshots around a reset.
 * Each test changes the fake system, calls Reset one or more times and compares the fake's log of
 * "dev.Reset(...)" calls or the device's fields. A reset happens only when the window size or
 * desktop format differs from the current back buffer, or when the cooperative level reports the
 * device can be reset. Default-pool textures and buffers are released before the back-end reset
 * and made again after it, while managed ones keep their objects.
 */
#include <string>
#include <vector>

#include "image/load/dimg_load.h"
#include "render/device/l3dbuffer.h"
#include "render/device/l3dresource_list.h"
#include "render/device/l3dtexture.h"
#include "tests/base/fake_override.h"
#include "tests/render/device/l3d_fake_fixture.h"

namespace {

class L3DResetTest : public L3DFakeTest {
protected:
    // No operation of the engine makes default-pool resources; these are made
    // as an added creator would make them.
    dbtl::rcptr<L3DTexture> defaultTexture(uint32_t width, uint32_t height)
    {
        // The record is filled field by field, as the device would fill it, and type
        // L3D_TEXTURE_DEFAULT puts it in the group that Reset releases and makes again.
        dbtl::rcptr<L3DTexture> texture;
        texture.Create();
        texture->device = device.get();
        texture->texture = device->_CreateDefaultTexture(width, height);
        texture->width = width;
        texture->height = height;
        texture->levels = 1;
        texture->type = L3D_TEXTURE_DEFAULT;
        // Listing it in device->textures is what lets Reset find it; the test at 166 expects a
        // CreateTexture(64,32,...) after the back-end reset.
        l3dListAdd(device->textures, texture.Get());
        return texture;
    }
    template <class Buffer>
    void makeDynamic(Buffer& buffer)
    {
        // The kind is changed after creation, so _Reset is called at once to make the device
        // buffer again under the new kind; the tests then expect D3DPOOL_DEFAULT buffers.
        buffer.kind = L3D_BUFFER_DYNAMIC;
        buffer._Reset();
    }

    void resize(uint32_t width, uint32_t height)
    {
        // Reset compares these fake window sizes with the back buffer, so only a changed size
        // makes it send a back-end reset.
        system->windowWidth = width;
        system->windowHeight = height;
    }

    // Each entry has the form "dev.Reset(n)", where n is the windowed flag passed to the back end.
    std::vector<std::string> resets() const { return system->log.calls("Reset"); }
};

TEST_F(L3DResetTest, AResizedWindowResetsWithItsNewSizeAndStaysWindowed)
{
    createWindowed();
    // Size and format still match the back buffer, so Reset succeeds without any back-end call.
    EXPECT_TRUE(device->Reset(true));
    EXPECT_TRUE(resets().empty());

    resize(800, 600);
    EXPECT_TRUE(device->Reset(true));
    EXPECT_EQ(resets(), (std::vector<std::string>{"dev.Reset(1)"}));
    EXPECT_EQ(device->windowed, 1);
    EXPECT_EQ(device->lost, 0);
    EXPECT_EQ(device->windowParameters.BackBufferWidth, 800u);
    EXPECT_EQ(device->windowParameters.BackBufferHeight, 600u);
    EXPECT_EQ(device->device->backBuffer()->width(), 800u);
    // A third Reset at the same 800x600 finds nothing to change, so the count stays at one.
    EXPECT_TRUE(device->Reset(true));
    EXPECT_EQ(resets().size(), 1u);

    device->SetDefaultViewport();
    D3DVIEWPORT9 viewport{};
    device->device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 800u);
    EXPECT_EQ(viewport.Height, 600u);
    // A zero-sized window still gives a 1x1 viewport rather than an empty one.
    resize(0, 0);
    device->SetDefaultViewport();
    device->device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 1u);
    EXPECT_EQ(viewport.Height, 1u);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
}

TEST_F(L3DResetTest, AChangedDesktopFormatBecomesTheBackBuffersFormat)
{
    createWindowed();
    // Only the desktop format changes; the size stays the same, yet Reset still resets so the back
    // buffer takes the new format.
    system->adapters[0].displayMode->Format = D3DFMT_R5G6B5;
    EXPECT_TRUE(device->Reset(true));
    EXPECT_EQ(resets(), (std::vector<std::string>{"dev.Reset(1)"}));
    EXPECT_EQ(device->windowParameters.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(device->device->backBuffer()->format(), D3DFMT_R5G6B5);

    // With no display mode the format cannot be read, so Reset fails and marks the device lost.
    system->adapters[0].displayMode.reset();
    EXPECT_FALSE(device->Reset(true));
    EXPECT_EQ(device->lost, 1);
}

TEST_F(L3DResetTest, AFullScreenDeviceWaitsUntilItCanBeResetThenResetsOnce)
{
    open();
    device->Create(testWindow(), 0, 0, 640, 480, kFullScreenFlags);
    ASSERT_EQ(device->windowed, 0);
    dbtl::rcptr<L3DTexture> managed;
    device->CreateTexture(managed, "kept", 8, 8, false, false);
    IDirect3DTexture9* const kept = managed->texture;

    // The scripted results are lost, lost, then not-reset; after them the fake returns its default
    // result and no reset is needed.
    system->script(d3d9::FakeCall::TestCooperativeLevel,
                   {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
    markCalls();
    EXPECT_FALSE(device->Reset(false));
    EXPECT_EQ(device->lost, 1);
    EXPECT_FALSE(device->Reset(false));
    // Nothing is touched while the device is lost.
    EXPECT_EQ(callsSinceMark().size(), 2u);
    // The third result allows the reset, which goes to the back end once with the full-screen flag
    // 0.
    EXPECT_TRUE(device->Reset(false));
    EXPECT_EQ(device->lost, 0);
    EXPECT_EQ(resets(), (std::vector<std::string>{"dev.Reset(0)"}));
    EXPECT_EQ(device->windowed, 0);
    EXPECT_TRUE(device->Reset(false));
    EXPECT_EQ(resets().size(), 1u);
    // A managed texture survives the reset with the same back-end object.
    EXPECT_EQ(managed->texture, kept);
}

TEST_F(L3DResetTest, AWindowOnlyDeviceWhoseResetFailsNeverTriesFullScreen)
{
    createWindowed();
    ASSERT_FALSE(device->capabilities & L3D_DEVCAPS_FULLSCREEN);
    resize(320, 240);
    // Three scripted failures make the first three resets fail; the fourth gets the fake's default
    // success.
    system->script(d3d9::FakeCall::Reset, {D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE});
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(device->Reset(true));
        EXPECT_EQ(device->lost, 1);
    }
    EXPECT_EQ(resets().size(), 3u);
    // Each attempt, checked by prefix, is windowed; no attempt goes full screen, as the device has
    // no L3D_DEVCAPS_FULLSCREEN.
    for (const std::string& call : resets()) EXPECT_EQ(call.rfind("dev.Reset(1)", 0), 0u) << call;
    // Failed attempts leave the old 640 width in the window parameters; it becomes 320 only after
    // a reset succeeds.
    EXPECT_EQ(device->windowParameters.BackBufferWidth, 640u);
    EXPECT_TRUE(device->Reset(true));
    EXPECT_EQ(device->windowParameters.BackBufferWidth, 320u);
}

TEST_F(L3DResetTest, DefaultPoolResourcesAreReleasedAroundTheResetAndMadeAgain)
{
    createWindowed();
    dbtl::rcptr<L3DTexture> target = defaultTexture(64, 32);
    dbtl::rcptr<L3DTexture> managed;
    device->CreateTexture(managed, "managed", 8, 8, false, false);
    dbtl::rcptr<L3DVBuffer> vertices;
    dbtl::rcptr<L3DIBuffer> indices;
    device->_CreateVBuffer(vertices, 112);
    device->_CreateIBuffer(indices, 12);
    makeDynamic(*vertices);
    makeDynamic(*indices);
    // Binding the default texture to unit 1 and the vertex buffer as stream source checks that
    // Reset unbinds them before the back-end reset.
    device->SetStateTexture(1, target->texture);
    device->FlushState();
    device->state.streamSource = vertices->buffer;
    device->device->SetStreamSource(0, vertices->buffer, 0, 56);
    IDirect3DTexture9* const kept = managed->texture;

    resize(200, 100);
    markCalls();
    ASSERT_TRUE(device->Reset(true));
    const std::vector<std::string> calls = callsSinceMark();
    // Returns the index of the first logged call starting with the prefix; a missing call adds a
    // failure and returns calls.size(), so the order checks fail instead of reading past the end.
    const auto at = [&](const std::string& start) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(start, 0) == 0) return i;
        ADD_FAILURE() << "no call " << start;
        return calls.size();
    };
    // Expected order: unbind the texture, reset, remake the 64x32 texture, restore render states,
    // then the vertex buffer and last the index buffer.
    EXPECT_LT(at("dev.SetTexture(1,null)"), at("dev.Reset"));
    EXPECT_LT(at("dev.Reset"), at("dev.CreateTexture(64,32,1,0x0,X8R8G8B8,0)"));
    EXPECT_LT(at("dev.CreateTexture(64,32,1,0x0,X8R8G8B8,0)"), at("dev.SetRenderState"));
    EXPECT_LT(at("dev.SetRenderState"), at("dev.CreateVertexBuffer(112,0x208,0x815e,0)"));
    EXPECT_LT(at("dev.CreateVertexBuffer(112,0x208,0x815e,0)"), at("dev.CreateIndexBuffer(12,0x208,INDEX16,0)"));
    EXPECT_NE(target->texture, nullptr);
    EXPECT_EQ(managed->texture, kept);
    EXPECT_EQ(vertices->buffer->pool(), D3DPOOL_DEFAULT);
    EXPECT_EQ(indices->buffer->pool(), D3DPOOL_DEFAULT);
    // The cached stream source is cleared, since the old buffer object was released.
    EXPECT_EQ(device->state.streamSource, nullptr);

    // A second reset finds them in the default pool again and still works.
    resize(100, 100);
    EXPECT_TRUE(device->Reset(true));
}

TEST_F(L3DResetTest, DefaultPoolResourcesThatCannotBeMadeAgainAreFatal)
{
    createWindowed();
    dbtl::rcptr<L3DTexture> target = defaultTexture(16, 16);
    dbtl::rcptr<L3DVBuffer> vertices;
    dbtl::rcptr<L3DIBuffer> indices;
    device->_CreateVBuffer(vertices, 56);
    device->_CreateIBuffer(indices, 6);
    makeDynamic(*vertices);
    makeDynamic(*indices);
    struct Case {
        d3d9::FakeCall call;
        std::string message;
    };
    const Case cases[] = {
        {d3d9::FakeCall::CreateTexture, "[L3DTexture::_Reset] テクスチャが復元できませんでした。"},
        {d3d9::FakeCall::CreateVertexBuffer, "[L3DVBuffer::_Reset] ビデオメモリが不足しています"},
        {d3d9::FakeCall::CreateIndexBuffer, "[L3DIBuffer::_Reset] ビデオメモリが不足しています"},
    };
    uint32_t width = 100;
    for (const Case& c : cases) {
        // Each case widens the window by one (101, 102, 103) so that every Reset really goes to
        // the back end and remakes the resources.
        resize(++width, 100);
        system->script(c.call, {D3DERR_OUTOFVIDEOMEMORY});
        // One scripted out-of-memory failure per case is fatal, and fatalText returns the message,
        // which names the resource kind that could not be made again.
        EXPECT_EQ(fatalText([&] { device->Reset(true); }), c.message);
    }
}

TEST_F(L3DResetTest, AFailedScreenShotLeavesTheNextResetWorking)
{
    createWindowed();
    struct Case {
        d3d9::FakeCall call;
        HRESULT failure;
    };
    const Case cases[] = {
        {d3d9::FakeCall::CreateSurface, D3DERR_OUTOFVIDEOMEMORY},
        {d3d9::FakeCall::CopyRenderTarget, D3DERR_DEVICELOST},
        {d3d9::FakeCall::Lock, D3DERR_INVALIDCALL},
    };
    uint32_t width = 100;
    for (const Case& c : cases) {
        // Each case fails one step of the screenshot: making the surface, copying the render
        // target or locking it.
        system->script(c.call, {c.failure});
        dbtl::DData stream;
        dbtl::rcptr<FakeOverride> file;
        file.Create();
        stream.OpenOverride("shot.bmp", file);
        EXPECT_FALSE(device->SaveScreenShot(stream));
        // A failed screenshot writes no bytes to the file.
        EXPECT_TRUE(file->bytes.empty());
        // The width grows to 101, 102 and 103, so every Reset in the loop is a real back-end reset
        // after the failed screenshot.
        resize(++width, 100);
        EXPECT_TRUE(device->Reset(true));
    }

    // A back buffer the image library has no kind for.
    system->adapters[0].displayMode->Format = D3DFMT_X4R4G4B4;
    ASSERT_TRUE(device->Reset(true));
    ASSERT_EQ(device->device->backBuffer()->format(), D3DFMT_X4R4G4B4);
    dbtl::DData stream;
    dbtl::rcptr<FakeOverride> file;
    file.Create();
    stream.OpenOverride("shot.bmp", file);
    EXPECT_FALSE(device->SaveScreenShot(stream));
    EXPECT_TRUE(file->bytes.empty());
    system->adapters[0].displayMode->Format = D3DFMT_R5G6B5;
    EXPECT_TRUE(device->Reset(true));

    // Clears the back buffer to one colour, so every pixel of the shot is the same.
    ASSERT_EQ(device->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3366CC, 1.0f, 0), D3D_OK);
    EXPECT_TRUE(device->SaveScreenShot(stream));
    stream.Seek(0, dbtl::DData::kBegin);
    dbtl::DImage shot;
    ASSERT_EQ(DimgLoad(stream, shot), DimgRead::Done);
    // The last size set in the loop was 103 wide and 100 high, so (102, 99) is the bottom-right
    // pixel.
    EXPECT_EQ(shot.GetWidth(), 103u);
    const uint8_t* pixel = shot.GetPixelPtr(102, 99);
    // 0x33, 0x66, 0xCC cut to R5G6B5, read by the image library with five
    // bits of green.
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>{0x30, 0x60, 0xC8}));
    EXPECT_TRUE(device->Reset(true));
}

TEST_F(L3DResetTest, WithoutADeviceNothingCanBeDrawn)
{
    // No Create was called, so there is no device: Reset fails and marks it lost, and no
    // screenshot can be taken.
    EXPECT_FALSE(device->Reset(true));
    EXPECT_EQ(device->lost, 1);
    dbtl::DData stream;
    EXPECT_FALSE(device->SaveScreenShot(stream));
}

}  // namespace
