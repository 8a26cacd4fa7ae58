/*
 * Drives a scripted Direct3D 9 system through its adapter queries and device creation. The fixture
 * appends a second adapter that differs from the typical one in desktop mode, mode list, texture
 * formats, depth pairing and a caps field. The tests then read that adapter's answers back, check
 * that format queries follow the script, check that unknown ordinals and withdrawn answers fail,
 * and check how a device on it fills in its creation parameters.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "tests/platform/d3d/fake_device_fixture.h"

namespace {

// Two adapters: the typical one, and a second with a 16-bit desktop, no
// compressed textures and no DXT.
class AdapterTest : public FakeDeviceTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so the second adapter lands after the one it scripts and
        // takes ordinal 1.
        FakeDeviceTest::SetUp();
        d3d9::FakeAdapter second = d3d9::FakeAdapter::typical("Second");
        second.displayMode = D3DDISPLAYMODE{800, 600, 75, D3DFMT_R5G6B5};
        // Two of the three modes are R5G6B5. The count for that format is 2, and its index 1 is
        // the 800 x 600 entry.
        second.modes = {{640, 480, 60, D3DFMT_R5G6B5}, {320, 240, 60, D3DFMT_X8R8G8B8}, {800, 600, 75, D3DFMT_R5G6B5}};
        // A4R4G4B4 textures are scripted only over an R5G6B5 desktop, and no DXT format is
        // scripted at all.
        second.formats = {{D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, 0, D3DFMT_R5G6B5}};
        // D16 pairs only with an R5G6B5 render target.
        second.depthMatches = {{D3DFMT_R5G6B5, D3DFMT_D16}};
        second.caps.MaxVertexShaderConst = 96;
        system->adapters.push_back(second);
    }
};

TEST_F(AdapterTest, ScriptedAdaptersAreReportedAsScripted)
{
    ASSERT_EQ(d3d->GetAdapterCount(), 2u);

    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &identifier), D3D_OK);
    EXPECT_STREQ(identifier.Description, "Second");
    EXPECT_EQ(identifier.DriverVersion.HighPart, 0x00060001);
    EXPECT_EQ(identifier.DeviceIdentifier, system->adapters[1].identifier.DeviceIdentifier);

    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.AdapterOrdinal, 1u);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(caps.MaxVertexShaderConst, 96u);
    // Only the HAL device type has caps here; REF is refused.
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);

    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(mode.RefreshRate, 75u);

    // Modes are counted and enumerated per format, in the scripted order.
    EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_R5G6B5), 2u);
    // No mode is scripted in A8R8G8B8, so the count is 0 rather than an error.
    EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_A8R8G8B8), 0u);
    ASSERT_EQ(d3d->EnumAdapterModes(1, D3DFMT_R5G6B5, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    // Index 2 is past the two R5G6B5 modes.
    EXPECT_EQ(d3d->EnumAdapterModes(1, D3DFMT_R5G6B5, 2, &mode), D3DERR_INVALIDCALL);

}

TEST_F(AdapterTest, FormatChecksAnswerFromTheScript)
{
    // Adapter 0 is the typical one and accepts an R5G6B5 desktop but not X1R5G5B5.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, 0), D3DERR_NOTAVAILABLE);

    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT3), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24S8),
              D3D_OK);
    // A usage beyond the scripted one, a format on another desktop format,
    // and a format never scripted are refused.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_DXT1),
              D3DERR_NOTAVAILABLE);
    // The same format is refused over an X8R8G8B8 desktop, because its script names R5G6B5.
    EXPECT_EQ(d3d->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
              D3DERR_NOTAVAILABLE);

    EXPECT_EQ(d3d->CheckDepthStencilMatch(1, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D16), D3D_OK);
    // D16 is refused with an X8R8G8B8 render target, because the scripted pair names R5G6B5.
    EXPECT_EQ(d3d->CheckDepthStencilMatch(1, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_D16),
              D3DERR_NOTAVAILABLE);
}

TEST_F(AdapterTest, UnknownAdaptersAndMissingAnswersFail)
{
    D3DADAPTER_IDENTIFIER9 identifier{};
    D3DCAPS9 caps{};
    D3DDISPLAYMODE mode{};
    // Ordinal 2 is past both adapters.
    EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &identifier), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetDeviceCaps(2, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(2, &mode), D3DERR_INVALIDCALL);
    // Like an unscripted format, an unknown adapter counts no modes instead of failing.
    EXPECT_EQ(d3d->GetAdapterModeCount(2, D3DFMT_X8R8G8B8), 0u);
    EXPECT_EQ(d3d->CheckDeviceType(2, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1), D3DERR_INVALIDCALL);

    // With no display mode and failing identifier and caps answers, each query returns the
    // scripted failure instead of data.
    system->adapters[1].displayMode.reset();
    system->adapters[1].identifierResult = D3DERR_NOTAVAILABLE;
    system->adapters[1].capsResult = D3DERR_NOTAVAILABLE;
    EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &identifier), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
    D3DPRESENT_PARAMETERS params = windowedParameters(64, 48);
    EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                &device),
              D3DERR_NOTAVAILABLE);
    // A failed creation leaves the out pointer null.
    EXPECT_EQ(device, nullptr);
}

TEST_F(AdapterTest, DeviceTakesTheChosenParametersAndReportsItsCreation)
{
    D3DPRESENT_PARAMETERS params = windowedParameters(0, 0);
    // An unknown format asks for the desktop format, which is R5G6B5 on this adapter.
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    system->windowWidth = 300;
    system->windowHeight = 200;
    ASSERT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_MIXED_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    // A windowed device of size 0 takes the window's client size and the
    // desktop format; the caller's record is completed.
    EXPECT_EQ(params.BackBufferWidth, 300u);
    EXPECT_EQ(params.BackBufferHeight, 200u);
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_R5G6B5);
    // The count was left for the device to complete and comes back as 1.
    EXPECT_EQ(params.BackBufferCount, 1u);

    D3DDEVICE_CREATION_PARAMETERS creation{};
    ASSERT_EQ(device->GetCreationParameters(&creation), D3D_OK);
    EXPECT_EQ(creation.AdapterOrdinal, 1u);
    EXPECT_EQ(creation.hFocusWindow, testWindow());
    EXPECT_EQ(creation.BehaviorFlags, D3DCREATE_MIXED_VERTEXPROCESSING);
    EXPECT_EQ(device->caps().MaxVertexShaderConst, 96u);

    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    // The viewport covers the back buffer sized from the window.
    EXPECT_EQ(viewport.Width, 300u);
    EXPECT_EQ(viewport.Height, 200u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    // The available texture memory is passed through as scripted.
    system->availableTextureMemory = 1234;
    EXPECT_EQ(device->GetAvailableTextureMem(), 1234u);
}

}  // namespace
