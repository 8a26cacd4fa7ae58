/*
 * Tests L3DDevice::Create over the fake Direct3D back end. Each test scripts the fake system's
 * adapters, display modes, texture formats and creation failures, then opens the layer and calls
 * Create. It then checks the device's fields, the back-end calls the fake recorded and the report
 * written to the error log. markCalls and callsSinceMark narrow the recorded calls to those made
 * after opening. Fatal outcomes are compared by their message through fatalText. The cases cover
 * the choice between window and full screen, the colour depth search, falling back from mixed to
 * software vertex processing, the choice of texture formats and the format helpers.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/device/l3dbuffer.h"
#include "render/device/l3dformat.h"
#include "tests/render/device/l3d_fake_fixture.h"

namespace {

using L3DCreateTest = L3DFakeTest;

// The texture manager's block opens the report, ahead of the adapter block (see the first test);
// the typical adapter yields X8R8G8B8 colour and A8R8G8B8 alpha textures.
const std::string kTextureManagerLog = "[L3DDevice::_CreateTextureManager]\r\n"
                                       "\tColor texture format: X8R8G8B8\r\n"
                                       "\tAlpha texture format: A8R8G8B8\r\n"
                                       "\r\n";

// Across these tests the capability lines differ only in the compression and vertex shader
// entries, so only those two are parameters; the rest holds for the typical adapter.
std::string capabilityLines(const char* compress, const char* vertexShader)
{
    return std::string("\tStencil: disable\r\n\tTexture Compress: ") + compress + "\r\n\tVertex Shader: " +
           vertexShader +
           "\r\n\tVertex Shader Const: 256\r\n\tVertex Shader Matrix: 256\r\n\tPixel Shader: enable\r\n"
           "\tTexture mipmap: enable\r\n";
}

// The window preference plus DXT and mipmaps; kFullScreenFlags is the same set without the
// preference.
constexpr uint32_t kAllFlags = L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_DXT | L3D_CREATE_ALLOW_MIPMAP;

TEST_F(L3DCreateTest, AWindowedDeviceReportsItselfVerbatim)
{
    // The fake system answers these as the window's client size, and they become the windowed back
    // buffer's size.
    system->windowWidth = 320;
    system->windowHeight = 200;
    // createWindowed asks for 0 bits and a 0 x 0 size, so no full-screen mode is prepared; the
    // full-screen parameters stay empty, as the check on their width shows.
    createWindowed();
    EXPECT_EQ(device->windowed, 1);
    // FULLSCREEN is absent, which matches the report's "Can't use in fullscreen mode" line.
    EXPECT_EQ(device->capabilities, L3D_DEVCAPS_WINDOW | L3D_DEVCAPS_COMPRESSED | L3D_DEVCAPS_VERTEXSHADER |
                                        L3D_DEVCAPS_PIXELSHADER | L3D_DEVCAPS_MIPMAP);
    EXPECT_EQ(device->colorBits, 32u);
    const D3DPRESENT_PARAMETERS& window = device->windowParameters;
    EXPECT_EQ(window.BackBufferWidth, 320u);
    EXPECT_EQ(window.BackBufferHeight, 200u);
    EXPECT_EQ(window.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(window.AutoDepthStencilFormat, D3DFMT_D24X8);
    // A window presents immediately, while full screen keeps the default interval (see the next
    // test).
    EXPECT_EQ(window.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(device->fullscreenParameters.BackBufferWidth, 0u);
    // The fake logs CreateDevice as adapter, type, flags, then 1 for windowed or 0 for full
    // screen, followed by the result.
    EXPECT_EQ(system->log.calls("CreateDevice"), (std::vector<std::string>{"d3d.CreateDevice(0,1,0x84,1)=dev"}));

    // The whole report is checked: the adapter's description with its driver name and version, the
    // refusal of full screen, the window block and the capability lines, ending with a blank line.
    EXPECT_EQ(capture.LogText(), kTextureManagerLog +
                                     "[L3DDevice::Create] Using a D3D Adapter is Fake Adapter(fake.drv v6.1.2.3).\r\n"
                                     "\tCan't use in fullscreen mode.\r\n"
                                     "\tWindow:\r\n\t\tBackbuffer: 320x200x32(X8R8G8B8)\r\n\t\tDepth: D24X8\r\n" +
                                     capabilityLines("enable", "enable") + "\r\n");
}

// Percent signs in the adapter's texts are printed, not interpreted.
TEST_F(L3DCreateTest, AdapterTextsAreCopiedIntoTheReportAsTheyAre)
{
    // Writing through "%s" stores the percent signs literally, so the check below finds them only
    // if the report prints the description without treating it as a format.
    std::snprintf(system->adapters[0].identifier.Description, MAX_DEVICE_IDENTIFIER_STRING, "%s", "100%s %d");
    createWindowed();
    EXPECT_NE(capture.LogText().find("Using a D3D Adapter is 100%s %d(fake.drv v6.1.2.3).\r\n"), std::string::npos);
}

TEST_F(L3DCreateTest, BothModesUsableStartFullScreenUnlessTheWindowIsPreferred)
{
    open();
    // kFullScreenFlags lacks the window preference, so with both modes usable the device starts in
    // full screen.
    device->Create(testWindow(), 0, 32, 800, 600, kFullScreenFlags);
    EXPECT_EQ(device->windowed, 0);
    EXPECT_EQ(device->capabilities & (L3D_DEVCAPS_FULLSCREEN | L3D_DEVCAPS_WINDOW),
              L3D_DEVCAPS_FULLSCREEN | L3D_DEVCAPS_WINDOW);
    const D3DPRESENT_PARAMETERS& full = device->fullscreenParameters;
    EXPECT_EQ(full.BackBufferWidth, 800u);
    EXPECT_EQ(full.BackBufferHeight, 600u);
    EXPECT_EQ(full.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(full.EnableAutoDepthStencil, 1);
    EXPECT_EQ(full.AutoDepthStencilFormat, D3DFMT_D24X8);
    EXPECT_EQ(full.Windowed, 0);
    EXPECT_EQ(full.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(system->log.calls("CreateDevice"), (std::vector<std::string>{"d3d.CreateDevice(0,1,0x84,0)=dev"}));
    // The window block is prepared anyway, at the fake system's default client size of 640 x 480.
    EXPECT_NE(capture.LogText().find("\tFullscreen:\r\n\t\tBackbuffer: 800x600x32(X8R8G8B8)\r\n\t\tDepth: D24X8\r\n"
                                     "\tWindow:\r\n\t\tBackbuffer: 640x480x32(X8R8G8B8)\r\n\t\tDepth: D24X8\r\n"),
              std::string::npos);

    // A fresh device, since a second Create on the same object is fatal (see the test on second
    // creations).
    device = std::make_unique<L3DDevice>();
    // The same request with the window preference starts windowed instead.
    device->Create(testWindow(), 0, 32, 800, 600, kAllFlags);
    EXPECT_EQ(device->windowed, 1);
}

TEST_F(L3DCreateTest, SixteenBitsWithoutAnExactModeStartWindowed)
{
    open();
    markCalls();
    // The typical adapter lists no 16-bit mode of 1280 x 1024, so full screen is refused and only
    // the window remains.
    device->Create(testWindow(), 0, 16, 1280, 1024, kFullScreenFlags);
    EXPECT_EQ(device->capabilities & (L3D_DEVCAPS_FULLSCREEN | L3D_DEVCAPS_WINDOW), L3D_DEVCAPS_WINDOW);
    EXPECT_EQ(device->windowed, 1);
    // The bit depth follows the 32-bit desktop the window uses, not the 16 that were asked for.
    EXPECT_EQ(device->colorBits, 32u);
    EXPECT_NE(capture.LogText().find("v6.1.2.3).\r\n\tCan't use in fullscreen mode.\r\n\tWindow:"), std::string::npos);
    // Each 16-bit display format of the table is asked for its modes; no
    // mode of the wrong size is checked for full screen.
    std::vector<std::string> asked;
    for (const std::string& call : callsSinceMark()) {
        if (call.find("GetAdapterModeCount") != std::string::npos) asked.push_back(call);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"d3d.GetAdapterModeCount(0,R5G6B5)",
                                               "d3d.GetAdapterModeCount(0,X1R5G5B5)",
                                               "d3d.GetAdapterModeCount(0,X4R4G4B4)"}));
    // A CheckDeviceType call ending in ",0)" would be a full-screen check.
    for (const std::string& call : system->log.calls("CheckDeviceType")) EXPECT_EQ(call.find(",0)"), std::string::npos);
}

TEST_F(L3DCreateTest, WidthZeroPreparesNoFullScreen)
{
    open();
    markCalls();
    // A zero width alone is enough to skip full screen, even with a height given.
    device->Create(testWindow(), 0, 32, 0, 600, kFullScreenFlags);
    EXPECT_EQ(device->capabilities & L3D_DEVCAPS_FULLSCREEN, 0u);
    EXPECT_EQ(device->windowed, 1);
    const D3DPRESENT_PARAMETERS none{};
    // The parameters must remain all zero bytes, not partly filled.
    EXPECT_EQ(std::memcmp(&device->fullscreenParameters, &none, sizeof none), 0);
    // Not one mode is enumerated when no full-screen size is given.
    for (const std::string& call : callsSinceMark()) EXPECT_EQ(call.find("EnumAdapterModes"), std::string::npos);
}

TEST_F(L3DCreateTest, ADisplayFormatOutsideTheTableMakesTheWindowUnusable)
{
    // A2R10G10B10 is outside the format table (its name reads "unknown" below), so the desktop
    // cannot host a window.
    system->adapters[0].displayMode->Format = D3DFMT_A2R10G10B10;
    open();
    // The window is preferred but unusable, so the device starts in full screen.
    device->Create(testWindow(), 0, 32, 640, 480, kAllFlags);
    EXPECT_EQ(device->capabilities & (L3D_DEVCAPS_FULLSCREEN | L3D_DEVCAPS_WINDOW), L3D_DEVCAPS_FULLSCREEN);
    EXPECT_EQ(device->windowed, 0);
    EXPECT_EQ(device->colorBits, 32u);
    // The window refusal follows the full-screen block's depth line and comes before the
    // capability lines.
    EXPECT_NE(capture.LogText().find("\tDepth: D24X8\r\n\tCan't use in window mode.\r\n\tStencil:"),
              std::string::npos);

    device = std::make_unique<L3DDevice>();
    // With a zero size there is no full screen either; with neither mode usable Create is fatal,
    // naming the adapter's description and driver.
    EXPECT_EQ(fatalText([&] { device->Create(testWindow(), 0, 0, 0, 0, kAllFlags); }),
              "[L3DDevice::Create] D3D機能が利用できませんでした(Fake Adapter/fake.drv)");
}

TEST_F(L3DCreateTest, ColourBitsZeroTryTheDesktopThenSixteenThirtyTwoAndTwentyFour)
{
    // The desktop is unusable and only a 24-bit 640 x 480 mode exists, with a device type and a
    // texture format added for R8G8B8, so the search has to reach 24 bits.
    system->adapters[0].displayMode->Format = D3DFMT_A2R10G10B10;
    system->adapters[0].modes = {D3DDISPLAYMODE{640, 480, 60, D3DFMT_R8G8B8}};
    system->adapters[0].deviceTypes.push_back(d3d9::FakeDeviceType{D3DFMT_R8G8B8, D3DFMT_R8G8B8, false});
    system->adapters[0].formats.push_back(d3d9::FakeFormat{D3DRTYPE_TEXTURE, D3DFMT_R8G8B8});
    open();
    markCalls();
    device->Create(testWindow(), 0, 0, 640, 480, kAllFlags);
    EXPECT_EQ(device->fullscreenParameters.BackBufferFormat, D3DFMT_R8G8B8);
    // The colour textures take the 24-bit display format too, with kind 3.
    EXPECT_EQ(device->colorBits, 24u);
    EXPECT_EQ(device->colorTextureFormat, D3DFMT_R8G8B8);
    EXPECT_EQ(device->colorTextureKind, 3u);
    std::vector<std::string> asked;
    for (const std::string& call : callsSinceMark()) {
        if (call.find("GetAdapterModeCount") != std::string::npos) asked.push_back(call);
    }
    // The three 16-bit formats come first, then the two 32-bit ones, and only then R8G8B8.
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "d3d.GetAdapterModeCount(0,R5G6B5)", "d3d.GetAdapterModeCount(0,X1R5G5B5)",
                         "d3d.GetAdapterModeCount(0,X4R4G4B4)", "d3d.GetAdapterModeCount(0,X8R8G8B8)",
                         "d3d.GetAdapterModeCount(0,X8B8G8R8)", "d3d.GetAdapterModeCount(0,R8G8B8)",
                         // The depth format's and the compressed textures'
                         // probes find the display format again.
                         "d3d.GetAdapterModeCount(0,R8G8B8)", "d3d.GetAdapterModeCount(0,R8G8B8)"}));
    EXPECT_NE(capture.LogText().find("Backbuffer: 640x480x24(R8G8B8)"), std::string::npos);
}

TEST_F(L3DCreateTest, MixedProcessingFailingLeavesASoftwareDeviceWithoutHardwareShaders)
{
    // Only the creation that asks for mixed vertex processing is scripted to fail.
    system->createFailures.push_back(d3d9::FakeCreateFailure{D3DCREATE_MIXED_VERTEXPROCESSING});
    createWindowed();
    // The first attempt fails with 0x8876086a and the retry succeeds with flags 0x24 instead of
    // 0x84; both are windowed.
    EXPECT_EQ(system->log.calls("CreateDevice"),
              (std::vector<std::string>{"d3d.CreateDevice(0,1,0x84,1)!8876086a", "d3d.CreateDevice(0,1,0x24,1)=dev"}));
    EXPECT_EQ(system->log.count("GetCreationParameters"), 1u);
    // The retried device reports no vertex shader capability, and the report prints "Vertex
    // Shader: disable".
    EXPECT_EQ(device->capabilities & L3D_DEVCAPS_VERTEXSHADER, 0u);
    EXPECT_NE(capture.LogText().find(capabilityLines("enable", "disable")), std::string::npos);

    const uint16_t indices[3] = {0, 1, 2};
    dbtl::rcptr<L3DVBuffer> vertices;
    dbtl::rcptr<L3DIBuffer> triangle;
    // 56 * 3 = 168 bytes, room for three 56-byte renderer vertices.
    device->_CreateVBuffer(vertices, 56 * 3);
    device->CreateIBuffer(triangle, indices, sizeof indices);
    const std::vector<std::string> made = {system->log.calls("CreateVertexBuffer")[0],
                                           system->log.calls("CreateIndexBuffer")[0]};
    // Both buffers get usage 0x18 on the software device; the vertex buffer carries the renderer's
    // format 0x815E, and three 2-byte indices make 6 bytes.
    EXPECT_EQ(made[0].substr(0, made[0].find('=')), "dev.CreateVertexBuffer(168,0x18,0x815e,1)");
    EXPECT_EQ(made[1].substr(0, made[1].find('=')), "dev.CreateIndexBuffer(6,0x18,INDEX16,1)");
}

TEST_F(L3DCreateTest, FullScreenFailingTwiceGivesAWindowedDevice)
{
    system->createFailures.push_back(d3d9::FakeCreateFailure{0, 0});
    open();
    device->Create(testWindow(), 0, 32, 800, 600, kFullScreenFlags);
    EXPECT_EQ(device->windowed, 1);
    // Both full-screen attempts fail, first with mixed and then with software processing, before
    // the window is tried and created.
    EXPECT_EQ(system->log.calls("CreateDevice"),
              (std::vector<std::string>{"d3d.CreateDevice(0,1,0x84,0)!8876086a", "d3d.CreateDevice(0,1,0x24,0)!8876086a",
                                        "d3d.CreateDevice(0,1,0x84,1)=dev"}));
}

TEST_F(L3DCreateTest, NoModeThatCreatesIsFatalAfterTryingEachOnce)
{
    system->createFailures.push_back(d3d9::FakeCreateFailure{0});
    open();
    // Every creation fails, so Create is fatal.
    EXPECT_EQ(fatalText([&] { device->Create(testWindow(), 0, 32, 800, 600, kAllFlags); }),
              "[L3DDevice::Create] D3Dデバイスが作成できません");
    // Each pair of processing flags is tried exactly once per mode, the window first because
    // kAllFlags prefers it.
    EXPECT_EQ(system->log.calls("CreateDevice"),
              (std::vector<std::string>{"d3d.CreateDevice(0,1,0x84,1)!8876086a", "d3d.CreateDevice(0,1,0x24,1)!8876086a",
                                        "d3d.CreateDevice(0,1,0x84,0)!8876086a",
                                        "d3d.CreateDevice(0,1,0x24,0)!8876086a"}));
    // No device pointer is left behind after the failure.
    EXPECT_EQ(device->device, nullptr);

    system->log.clear();
    // With no full-screen size only the window's two attempts are made.
    EXPECT_EQ(fatalText([&] { device->Create(testWindow(), 0, 0, 0, 0, kAllFlags); }),
              "[L3DDevice::Create] D3Dデバイスが作成できません");
    EXPECT_EQ(system->log.count("CreateDevice"), 2u);
}

TEST_F(L3DCreateTest, ASecondCreationAndAnUnknownAdapterAreFatal)
{
    open();
    // Only adapter 0 is scripted, so adapter 1 is fatal and the message names the number.
    EXPECT_EQ(fatalText([&] { device->Create(testWindow(), 1, 0, 0, 0, kAllFlags); }),
              "[L3DDevice::Create] 指定されたアダプタ番号(1)は存在しない");
    // The failed call leaves the device open to a valid Create.
    device->Create(testWindow(), 0, 0, 0, 0, kAllFlags);
    EXPECT_EQ(fatalText([&] { device->Create(testWindow(), 0, 0, 0, 0, kAllFlags); }),
              "[L3DDevice::Create] すでに作成されている");
    // Released, the device can be made again.
    device->Release();
    EXPECT_EQ(device->device, nullptr);
    device->Create(testWindow(), 0, 0, 0, 0, kAllFlags);
    EXPECT_NE(device->device, nullptr);
}

TEST_F(L3DCreateTest, TextureFormatsFollowTheFrameBuffersDepth)
{
    struct Case {
        D3DFORMAT desktop;
        std::vector<D3DFORMAT> textures;
        D3DFORMAT colour;
        uint32_t colourKind;
        D3DFORMAT alpha;
        uint32_t alphaKind;
        const char* fatal;
    };
    // Each case gives a desktop format and the texture formats the adapter accepts, in the order
    // listed. On R5G6B5 with A8R8G8B8, R5G6B5 and A4R4G4B4, colour takes R5G6B5 (kind 6) and alpha
    // A4R4G4B4 (kind 5). With only DXT formats no colour format exists, which is fatal.
    const Case cases[] = {
        {D3DFMT_R5G6B5, {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4}, D3DFMT_R5G6B5, 6, D3DFMT_A4R4G4B4, 5,
         nullptr},
        {D3DFMT_R5G6B5, {D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_A8R8G8B8}, D3DFMT_A8R8G8B8, 2, D3DFMT_A8R8G8B8, 2,
         nullptr},
        {D3DFMT_R5G6B5, {D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4}, D3DFMT_X1R5G5B5, 4, D3DFMT_UNKNOWN, 0,
         "[L3DDevice::_CreateTexture] アルファテクスチャフォーマットが見つかりません"},
        {D3DFMT_X8R8G8B8, {D3DFMT_A4R4G4B4, D3DFMT_R5G6B5, D3DFMT_A8B8G8R8}, D3DFMT_A8B8G8R8, 0, D3DFMT_A8B8G8R8, 0,
         nullptr},
        {D3DFMT_X8R8G8B8, {D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4}, D3DFMT_X4R4G4B4, 5, D3DFMT_A4R4G4B4, 5, nullptr},
        {D3DFMT_X8R8G8B8, {D3DFMT_DXT1, D3DFMT_DXT3}, D3DFMT_UNKNOWN, 0, D3DFMT_UNKNOWN, 0,
         "[L3DDevice::_CreateTexture] カラーテクスチャフォーマットが見つかりません"},
    };
    for (const Case& c : cases) {
        // Labels each failure with the case's desktop and colour format names.
        SCOPED_TRACE(::testing::Message() << l3dGetFormatName(c.desktop) << " " << l3dGetFormatName(c.colour));
        system->adapters[0].displayMode->Format = c.desktop;
        system->adapters[0].formats.clear();
        for (D3DFORMAT format : c.textures) {
            system->adapters[0].formats.push_back(d3d9::FakeFormat{D3DRTYPE_TEXTURE, format, 0, c.desktop});
        }
        // The list is cleared for each case, so a D24S8 depth-stencil format is added back every
        // time.
        system->adapters[0].formats.push_back(d3d9::FakeFormat{D3DRTYPE_SURFACE, D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL});
        // Each case needs a new device and a freshly opened layer; the reset and l3dTerm at the
        // end of the loop undo both before the next open.
        device = std::make_unique<L3DDevice>();
        open();
        if (c.fatal) {
            EXPECT_EQ(fatalText([&] { device->Create(testWindow(), 0, 0, 0, 0, kAllFlags); }), c.fatal);
        } else {
            device->Create(testWindow(), 0, 0, 0, 0, kAllFlags);
            EXPECT_EQ(device->colorTextureFormat, c.colour);
            EXPECT_EQ(device->colorTextureKind, c.colourKind);
            EXPECT_EQ(device->alphaTextureFormat, c.alpha);
            EXPECT_EQ(device->alphaTextureKind, c.alphaKind);
            EXPECT_NE(capture.LogText().find(std::string("\tColor texture format: ") + l3dGetFormatName(c.colour) +
                                             "\r\n\tAlpha texture format: " + l3dGetFormatName(c.alpha) + "\r\n"),
                      std::string::npos);
        }
        device.reset();
        l3dTerm();
    }
}

TEST_F(L3DCreateTest, CompressedTexturesNeedTheFlagAndEveryUsableMode)
{
    open();
    // Without ALLOW_DXT and ALLOW_MIPMAP neither capability is reported, although the typical
    // adapter offers the formats.
    device->Create(testWindow(), 0, 0, 0, 0, L3D_CREATE_PREFER_WINDOW);
    EXPECT_EQ(device->capabilities & (L3D_DEVCAPS_COMPRESSED | L3D_DEVCAPS_MIPMAP), 0u);

    // DXT3 only on a 16-bit display: full screen cannot take it, so neither
    // can the device.
    auto& formats = system->adapters[0].formats;
    // Drops every DXT3 entry, then adds one back that names X8R8G8B8 as its last field.
    formats.erase(std::remove_if(formats.begin(), formats.end(),
                                 [](const d3d9::FakeFormat& f) { return f.format == D3DFMT_DXT3; }),
                  formats.end());
    formats.push_back(d3d9::FakeFormat{D3DRTYPE_TEXTURE, D3DFMT_DXT3, 0, D3DFMT_X8R8G8B8});
    device = std::make_unique<L3DDevice>();
    device->Create(testWindow(), 0, 32, 800, 600, kAllFlags);
    // At 32 bits with a full-screen size the device keeps compression.
    EXPECT_NE(device->capabilities & L3D_DEVCAPS_COMPRESSED, 0u);
    device = std::make_unique<L3DDevice>();
    device->Create(testWindow(), 0, 16, 800, 600, kAllFlags);
    // Asking for 16 bits at the same size loses compression on the same adapter.
    EXPECT_EQ(device->capabilities & L3D_DEVCAPS_COMPRESSED, 0u);
}

TEST_F(L3DCreateTest, FormatNamesAndBits)
{
    EXPECT_STREQ(l3dGetFormatName(D3DFMT_D24X4S4), "D24X4S4");
    EXPECT_STREQ(l3dGetFormatName(D3DFMT_DXT3), "DXT3");
    // Formats outside the table and D3DFMT_UNKNOWN both read "unknown".
    EXPECT_STREQ(l3dGetFormatName(D3DFMT_A2R10G10B10), "unknown");
    EXPECT_STREQ(l3dGetFormatName(D3DFMT_UNKNOWN), "unknown");
    // X4R4G4B4 counts as 16 bits, while X8R8G8B8 does not count as 24.
    EXPECT_TRUE(l3dFormatHasBits(D3DFMT_X4R4G4B4, 16));
    EXPECT_FALSE(l3dFormatHasBits(D3DFMT_X8R8G8B8, 24));
    EXPECT_TRUE(l3dFormatHasBits(D3DFMT_R8G8B8, 24));
}

} // namespace
