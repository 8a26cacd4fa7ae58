/*
 * Tests kovMswVideoCreate against the fake Direct3D system that VideoTest installs. The tests
 * cover the presentation parameters and texture formats it picks, its device creation flags and
 * DXT flags, the information lines it logs, its surface binding and its five vertex declarations.
 * Each failure path must report exactly one warning and leave no fake object alive. Tests change
 * the typical fake adapter or script fake call results before creating, then inspect the video
 * record, the fake's call log and the captured reports.
 */
#include <functional>
#include <string>

#include "platform/video/video_declarations.h"
#include "tests/platform/video/video_fixture.h"

namespace {

using VideoCreate = VideoTest;

// Every setting a test passes carries this flag; clearing the flags makes creation refuse the
// setting, as the first failure case shows.
constexpr uint32_t kValid = KOV_MSW_VIDEO_VALID;

// rfind with position 0 can only match at index 0, so this is a prefix test that returns the first
// matching line. It returns "(none)" when nothing matches, so a failing EXPECT shows a readable
// value.
std::string lineStarting(const std::vector<std::string>& lines, const std::string& start)
{
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0)
            return line;
    }
    return "(none)";
}

// Without settings the video takes the fake's client size, adapter 0 and a windowed X8R8G8B8 back
// buffer with D24S8 depth. The device is created with hardware vertex processing on a pure device,
// and no warning is reported.
TEST_F(VideoCreate, NullSettingsMakeAWindowOfTheClientSizeOnAdapterZero)
{
    system->windowWidth = 320;
    system->windowHeight = 200;
    video = kovMswVideoCreate(testWindow(), nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->window, testWindow());
    EXPECT_EQ(video->adapter, 0u);
    EXPECT_EQ(video->flags, 0u);
    const D3DPRESENT_PARAMETERS& p = video->present;
    EXPECT_EQ(p.Windowed, 1);
    EXPECT_EQ(p.BackBufferWidth, 320u);
    EXPECT_EQ(p.BackBufferHeight, 200u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, nullptr);
    EXPECT_EQ(p.EnableAutoDepthStencil, 1);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.Flags, D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(video->colorTextureFormat, D3DFMT_A8R8G8B8);
    EXPECT_EQ(video->alphaTextureFormat, D3DFMT_A8R8G8B8);

    D3DDEVICE_CREATION_PARAMETERS creation{};
    ASSERT_EQ(video->device->GetCreationParameters(&creation), D3D_OK);
    EXPECT_EQ(creation.AdapterOrdinal, 0u);
    EXPECT_EQ(creation.hFocusWindow, testWindow());
    EXPECT_EQ(creation.BehaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
    EXPECT_TRUE(reportsAt(KOV_REPORT_WARNING).empty());
}

TEST_F(VideoCreate, AnEmptyClientAreaGivesAOneByOneBackBuffer)
{
    // A zero-sized client area is clamped to 1 x 1, in both the presentation parameters and the
    // viewport.
    system->windowWidth = 0;
    system->windowHeight = 0;
    video = kovMswVideoCreate(testWindow(), nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->present.BackBufferWidth, 1u);
    EXPECT_EQ(video->present.BackBufferHeight, 1u);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(video->device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 1u);
    EXPECT_EQ(viewport.Height, 1u);
}

TEST_F(VideoCreate, SixteenBitFullScreenUsesSixteenBitTextures)
{
    // Colour kind FULLSCREEN_16 at 800 x 600 turns off windowed mode and selects R5G6B5 for the
    // back buffer and colour textures, and A4R4G4B4 for alpha textures; the log names each choice.
    const KOVRA_MSW_VIDEO_SETTING chosen = setting(kValid, KOV_MSW_VIDEO_FULLSCREEN_16, 800, 600);
    video = kovMswVideoCreate(testWindow(), &chosen);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->present.Windowed, 0);
    EXPECT_EQ(video->present.BackBufferWidth, 800u);
    EXPECT_EQ(video->present.BackBufferHeight, 600u);
    EXPECT_EQ(video->present.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(video->colorTextureFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(video->alphaTextureFormat, D3DFMT_A4R4G4B4);
    const std::vector<std::string> log = reportsAt(KOV_REPORT_INFORMATION);
    EXPECT_EQ(lineStarting(log, "Res:"), "Res: 800x600 (Fullscreen)");
    EXPECT_EQ(lineStarting(log, "Color"), "Color Texture format: R5G6B5");
    EXPECT_EQ(lineStarting(log, "Alpha"), "Alpha Texture format: A4R4G4B4");
}

TEST_F(VideoCreate, TheDeviceLogDescribesTheDevice)
{
    // Setting only the power-of-two cap turns "Power texture" to Enable while "Square texture"
    // stays Disable; the driver line comes from the typical fake adapter.
    adapter().caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    system->availableTextureMemory = 123456789;
    // Compression adds both DXT flags, and NO_FLIP selects the immediate presentation interval.
    const KOVRA_MSW_VIDEO_SETTING chosen =
        setting(kValid | KOV_MSW_VIDEO_TEXTURE_COMPRESSION | KOV_MSW_VIDEO_NO_FLIP, KOV_MSW_VIDEO_WINDOW);
    video = kovMswVideoCreate(testWindow(), &chosen);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->flags, KOV_MSW_VIDEO_DXT1 | KOV_MSW_VIDEO_DXT5);
    EXPECT_EQ(video->present.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    const std::vector<std::string> expected = {
        kovUtf16ToUtf8(u"Direct3Dデバイスを作成しました。"),
        "Driver: \"fake.drv\" \"Fake Adapter\" \"FAKE1\" (6.1.2.3)",
        "Render format: X8R8G8B8",
        "Depth format: D24S8",
        "Res: 640x480 (Windowed)",
        "Color Texture format: A8R8G8B8",
        "Alpha Texture format: A8R8G8B8",
        "Max texture size: 4096x4096",
        "Square texture: Disable",
        "Power texture: Enable",
        "Texture compress: DXT1(Enable) DXT5(Enable)",
        "Video memory: 123456789 bytes",
        "Flip: Immidiate",
        "Vertex Shader: Hardware",
        "Pixel Shader: Enable",
        "Compatible: Disable",
    };
    // The whole information log must match in this order, and the size check below shows that no
    // report was made at any other level.
    EXPECT_EQ(reportsAt(KOV_REPORT_INFORMATION), expected);
    EXPECT_EQ(videoReports().size(), expected.size());
}

TEST_F(VideoCreate, AdapterTextsWithoutTerminatorStayWithinTheirFields)
{
    D3DADAPTER_IDENTIFIER9& identifier = adapter().identifier;
    // DeviceName is filled to its full 32 characters with no terminator, and the expected line
    // holds exactly 32 Ns, so the read must stop at the field's end.
    std::memset(identifier.DeviceName, 'N', sizeof identifier.DeviceName);
    // The version is printed as four 16-bit parts, high word first. HighPart 0x8001000A gives
    // 32769.10, LowPart 0xFFFF0000 gives 65535.0, and the set top bit must still print unsigned.
    identifier.DriverVersion = LARGE_INTEGER{0xFFFF0000, static_cast<int32_t>(0x8001000A)};
    video = kovMswVideoCreate(testWindow(), nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(lineStarting(reportsAt(KOV_REPORT_INFORMATION), "Driver:"),
        "Driver: \"fake.drv\" \"Fake Adapter\" \"" + std::string(32, 'N') + "\" (32769.10.65535.0)");
}

TEST_F(VideoCreate, CompressionOnASquareOnlyDeviceGivesNoDxt)
{
    // A square-only device gets neither DXT flag even though compression was asked for, and the
    // log shows both as Disable.
    adapter().caps.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
    const KOVRA_MSW_VIDEO_SETTING chosen = setting(kValid | KOV_MSW_VIDEO_TEXTURE_COMPRESSION, KOV_MSW_VIDEO_WINDOW);
    video = kovMswVideoCreate(testWindow(), &chosen);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->flags & (KOV_MSW_VIDEO_DXT1 | KOV_MSW_VIDEO_DXT5), 0u);
    const std::vector<std::string> log = reportsAt(KOV_REPORT_INFORMATION);
    EXPECT_EQ(lineStarting(log, "Texture compress:"), "Texture compress: DXT1(Disable) DXT5(Disable)");
    EXPECT_EQ(lineStarting(log, "Square texture:"), "Square texture: Enable");
}

TEST_F(VideoCreate, DxtFlagsFollowEachFormat)
{
    // With DXT1 removed from the fake's formats, only DXT5 is set, so each flag is checked against
    // its own format. The exact flags value also shows that no other flag is set on this adapter.
    std::erase_if(adapter().formats, [](const d3d9::FakeFormat& f) { return f.format == D3DFMT_DXT1; });
    const KOVRA_MSW_VIDEO_SETTING chosen = setting(kValid | KOV_MSW_VIDEO_TEXTURE_COMPRESSION, KOV_MSW_VIDEO_WINDOW);
    video = kovMswVideoCreate(testWindow(), &chosen);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->flags, KOV_MSW_VIDEO_DXT5);
}

TEST_F(VideoCreate, CompatibleRenderingWithoutPixelShaderTwoOrWhenAsked)
{
    struct Case {
        uint32_t pixelShader;
        uint32_t flags;
        bool compatible;
    };
    // Compatible rendering is on below pixel shader 2.0, or when the flag asks for it. The "Pixel
    // Shader" line depends only on the version.
    const Case cases[] = {
        {D3DPS_VERSION(1, 4), kValid, true},
        {D3DPS_VERSION(2, 0), kValid | KOV_MSW_VIDEO_COMPATIBLE, true},
        {D3DPS_VERSION(2, 0), kValid, false},
    };
    for (const Case& c : cases) {
        // Cleared so each case's log holds only its own creation.
        videoReports().clear();
        adapter().caps.PixelShaderVersion = c.pixelShader;
        const KOVRA_MSW_VIDEO_SETTING chosen = setting(c.flags, KOV_MSW_VIDEO_WINDOW);
        video = kovMswVideoCreate(testWindow(), &chosen);
        ASSERT_NE(video, nullptr);
        EXPECT_EQ((video->flags & KOV_MSW_VIDEO_COMPATIBLE_RENDERING) != 0, c.compatible);
        const std::vector<std::string> log = reportsAt(KOV_REPORT_INFORMATION);
        EXPECT_EQ(lineStarting(log, "Compatible:"), c.compatible ? "Compatible: Enable" : "Compatible: Disable");
        EXPECT_EQ(lineStarting(log, "Pixel Shader:"),
            c.pixelShader >= D3DPS_VERSION(2, 0) ? "Pixel Shader: Enable" : "Pixel Shader: Disable");
        // Each case destroys its own video and sets the pointer to null, so neither the next
        // iteration nor TearDown destroys it again; if an ASSERT fails, the test returns and
        // TearDown destroys the video instead.
        kovMswVideoDestroy(video);
        video = nullptr;
    }
}

TEST_F(VideoCreate, WithoutVertexShaderTwoVerticesAreProcessedInSoftware)
{
    // With MaxStreams lowered to 8, creation drops to software vertex processing without the
    // pure-device flag, and the log says so.
    adapter().caps.MaxStreams = 8;
    video = kovMswVideoCreate(testWindow(), nullptr);
    ASSERT_NE(video, nullptr);
    D3DDEVICE_CREATION_PARAMETERS creation{};
    ASSERT_EQ(video->device->GetCreationParameters(&creation), D3D_OK);
    EXPECT_EQ(creation.BehaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    EXPECT_EQ(lineStarting(reportsAt(KOV_REPORT_INFORMATION), "Vertex Shader:"), "Vertex Shader: Software");
}

TEST_F(VideoCreate, TheBackBufferAndDepthSurfaceAreBound)
{
    video = kovMswVideoCreate(testWindow(), nullptr);
    ASSERT_NE(video, nullptr);
    // The video holds the device's own back buffer and automatic depth surface, and each is set on
    // the device exactly once. The viewport covers the full 640 x 480 with a depth range of 0 to
    // 1.
    EXPECT_EQ(video->backBuffer, video->device->backBuffer());
    EXPECT_EQ(video->depthSurface, video->device->autoDepthStencil());
    EXPECT_EQ(video->boundTarget, video->backBuffer);
    EXPECT_EQ(video->boundDepth, video->depthSurface);
    EXPECT_EQ(system->log.calls("SetRenderTarget"), std::vector<std::string>{"dev.SetRenderTarget(0,backbuffer)"});
    EXPECT_EQ(system->log.calls("SetDepthStencilSurface"),
        std::vector<std::string>{"dev.SetDepthStencilSurface(autodepth)"});
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(video->device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Width, 640u);
    EXPECT_EQ(viewport.Height, 480u);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);

    // Bound already: binding again sends nothing.
    system->log.clear();
    // The bound pointers already match, so the bind call returns true without making any device
    // call.
    EXPECT_TRUE(_kovMswVideoBindBackBuffer(video));
    EXPECT_TRUE(system->log.entries().empty());
}

TEST_F(VideoCreate, ExtraDepthSurfacesAreMadeInListOrderUntilOneFails)
{
    video = kovMswVideoCreate(testWindow(), nullptr);
    ASSERT_NE(video, nullptr);
    KOVRA_MSW_VIDEO_DEPTH* depths[3];
    for (uint32_t i = 0; i < 3; ++i) {
        // calloc zeroes each entry, so its surface starts as null; the widths are 32 << i, which
        // gives 32, 64 and 128.
        depths[i] = static_cast<KOVRA_MSW_VIDEO_DEPTH*>(std::calloc(1, sizeof(KOVRA_MSW_VIDEO_DEPTH)));
        depths[i]->width = 32 << i;
        depths[i]->height = 16;
        kovListAddTail(&video->extraDepths, &depths[i]->link);
    }
    system->log.clear();
    // Acquiring makes one depth surface per list entry, in list order, so the third call has width
    // 128. It binds nothing, which leaves boundTarget null.
    ASSERT_TRUE(_kovMswVideoAcquireSurfaces(video));
    EXPECT_EQ(system->log.calls("CreateDepthStencilSurface").size(), 3u);
    EXPECT_EQ(system->log.calls("CreateDepthStencilSurface")[2].rfind("dev.CreateDepthStencilSurface(128,16,D24S8", 0), 0u);
    EXPECT_EQ(video->boundTarget, nullptr);

    // Scripted results are used in order: the first surface creation succeeds and the next fails,
    // so acquiring returns false.
    system->script(d3d9::FakeCall::CreateSurface, {D3D_OK, D3DERR_OUTOFVIDEOMEMORY});
    EXPECT_FALSE(_kovMswVideoAcquireSurfaces(video));
    // After the failure, the first entry holds a surface and the two after it hold none.
    EXPECT_NE(depths[0]->surface, nullptr);
    EXPECT_EQ(depths[1]->surface, nullptr);
    EXPECT_EQ(depths[2]->surface, nullptr);
}

TEST_F(VideoCreate, TheFiveDeclarationsDifferOnlyInTheSkinningStream)
{
    video = kovMswVideoCreate(testWindow(), nullptr);
    ASSERT_NE(video, nullptr);
    struct Element {
        uint16_t offset;
        uint8_t type;
        uint8_t usage;
        bool operator==(const Element&) const = default;
    };
    // Only stream 2 differs between declarations. Declaration 0 has nothing there and declaration
    // 1 has only UBYTE4 blend indices. Declarations 2 to 4 have 1 to 3 float blend weights,
    // followed by indices at offset 4, 8 or 12.
    const std::vector<Element> skinning[5] = {
        {},
        {{0, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES}},
        {{0, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDWEIGHT}, {4, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES}},
        {{0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_BLENDWEIGHT}, {8, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES}},
        {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT}, {12, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES}},
    };
    for (uint32_t d = 0; d < 5; ++d) {
        SCOPED_TRACE(d);
        ASSERT_NE(video->declarations[d], nullptr);
        const auto elements = video->declarations[d]->elements();
        std::vector<Element> stream2;
        std::vector<std::string> others;
        for (const D3DVERTEXELEMENT9& e : elements) {
            EXPECT_EQ(e.Method, D3DDECLMETHOD_DEFAULT);
            if (e.Stream == 2) {
                EXPECT_EQ(e.UsageIndex, 0);
                stream2.push_back({e.Offset, e.Type, e.Usage});
            } else {
                char text[48];
                // Each element outside stream 2 is encoded as stream:offset:type:usage:index.
                std::snprintf(text, sizeof text, "%u:%u:%u:%u:%u", e.Stream, e.Offset, e.Type, e.Usage, e.UsageIndex);
                others.push_back(text);
            }
        }
        EXPECT_EQ(stream2, skinning[d]);
        // In the standard enums, type 2 is FLOAT3, 4 is D3DCOLOR and 1 is FLOAT2, and usage 0 is
        // position, 3 normal, 10 colour and 5 texture coordinate. Streams 0 and 1 carry a position
        // and a normal, streams 3 and 4 a colour each, and streams 5 to 8 texture coordinates 0 to
        // 3.
        const std::vector<std::string> shared = {"0:0:2:0:0", "0:12:2:3:0", "1:0:2:0:1", "1:12:2:3:1", "3:0:4:10:0",
            "4:0:4:10:1", "5:0:1:5:0", "6:0:1:5:1", "7:0:1:5:2", "8:0:1:5:3"};
        EXPECT_EQ(others, shared);
    }
}

TEST_F(VideoCreate, EachFailedStepReportsItsWarningAndLeavesNothing)
{
    struct Case {
        const char16_t* message;
        std::function<void(d3d9::FakeSystem&, KOVRA_MSW_VIDEO_SETTING&)> arrange;
    };
    // Each case bends one step of creation, and the message is the warning text expected from that
    // step.
    const Case cases[] = {
        {u"有効なビデオ作成情報が指定されていません",
            [](d3d9::FakeSystem&, KOVRA_MSW_VIDEO_SETTING& s) { s.flags = 0; }},
        {u"有効なDirect3D9が見つかりません",
            [](d3d9::FakeSystem&, KOVRA_MSW_VIDEO_SETTING&) {
                // Direct3D is released and nulled here, so the check after creation skips a second
                // release.
                kovMswD3D9->Release();
                kovMswD3D9 = nullptr;
            }},
        {u"有効なレンダリングフォーマットが見つかりません",
            [](d3d9::FakeSystem&, KOVRA_MSW_VIDEO_SETTING& s) { s.mode.colorKind = 3; }},
        {u"有効な深度フォーマットが見つかりません",
            [](d3d9::FakeSystem& f, KOVRA_MSW_VIDEO_SETTING&) { f.adapters[0].depthMatches.clear(); }},
        {u"デバイス性能の取得に失敗しました",
            [](d3d9::FakeSystem& f, KOVRA_MSW_VIDEO_SETTING&) {
                f.adapters[0].capsResult = D3DERR_NOTAVAILABLE;
            }},
        {u"有効なアルファなしテクスチャフォーマットが見つかりません",
            [](d3d9::FakeSystem& f, KOVRA_MSW_VIDEO_SETTING& s) {
                // Removing all three 16-bit formats leaves no colour texture format for a 16-bit
                // mode. The next case removes only A4R4G4B4, so the colour texture is still found
                // and only the alpha choice fails.
                s.mode.colorKind = KOV_MSW_VIDEO_FULLSCREEN_16;
                std::erase_if(f.adapters[0].formats, [](const d3d9::FakeFormat& t) {
                    return t.format == D3DFMT_R5G6B5 || t.format == D3DFMT_A1R5G5B5 || t.format == D3DFMT_A4R4G4B4;
                });
            }},
        {u"有効なアルファありテクスチャフォーマットが見つかりません",
            [](d3d9::FakeSystem& f, KOVRA_MSW_VIDEO_SETTING& s) {
                s.mode.colorKind = KOV_MSW_VIDEO_FULLSCREEN_16;
                std::erase_if(f.adapters[0].formats, [](const d3d9::FakeFormat& t) { return t.format == D3DFMT_A4R4G4B4; });
            }},
        {u"デバイスの作成に失敗しました",
            [](d3d9::FakeSystem& f, KOVRA_MSW_VIDEO_SETTING&) {
                f.script(d3d9::FakeCall::CreateDevice, {D3DERR_NOTAVAILABLE});
            }},
        {u"デバイスの初期化に失敗しました",
            [](d3d9::FakeSystem& f, KOVRA_MSW_VIDEO_SETTING&) {
                // A failing EvictManagedResources is reported as a failed device initialisation,
                // after the device was made.
                f.script(d3d9::FakeCall::EvictManagedResources, {D3DERR_OUTOFVIDEOMEMORY});
            }},
        {u"頂点宣言の作成に失敗しました",
            [](d3d9::FakeSystem& f, KOVRA_MSW_VIDEO_SETTING&) {
                // The fourth declaration fails after three succeed, so the three already made must
                // be freed as well.
                f.script(d3d9::FakeCall::CreateVertexDeclaration, {D3D_OK, D3D_OK, D3D_OK, D3DERR_OUTOFVIDEOMEMORY});
            }},
        {u"シェーダの作成に失敗しました",
            [](d3d9::FakeSystem& f, KOVRA_MSW_VIDEO_SETTING&) {
                // This case fails the first shader creation and the next case fails the second;
                // both must report the same message.
                f.script(d3d9::FakeCall::CreateShader, {D3DERR_INVALIDCALL});
            }},
        {u"シェーダの作成に失敗しました",
            [](d3d9::FakeSystem& f, KOVRA_MSW_VIDEO_SETTING&) {
                f.script(d3d9::FakeCall::CreateShader, {D3D_OK, D3DERR_INVALIDCALL});
            }},
    };
    // The fixture's Direct3D is released first because each case builds its own. kovMswD3D9 ends
    // up null, so TearDown skips the release and only checks the fixture's system.
    kovMswD3D9->Release();
    for (const Case& c : cases) {
        SCOPED_TRACE(kovUtf16ToUtf8(c.message));
        // A fresh fake system for each case keeps scripts and removed formats from leaking into
        // the next case.
        auto fresh = std::make_shared<d3d9::FakeSystem>();
        fresh->adapters.push_back(d3d9::FakeAdapter::typical());
        // Window sizes now come from the case's system; TearDown resets the provider to null.
        win::setClientSizeProvider(fresh);
        kovMswD3D9 = d3d9::createFakeDirect3D(fresh);
        videoReports().clear();
        KOVRA_MSW_VIDEO_SETTING chosen = setting(kValid | KOV_MSW_VIDEO_TEXTURE_COMPRESSION, KOV_MSW_VIDEO_WINDOW);
        c.arrange(*fresh, chosen);

        EXPECT_EQ(kovMswVideoCreate(testWindow(), &chosen), nullptr);
        // Exactly one report, a warning carrying the function name prefix, and no live fake object
        // or device afterwards.
        ASSERT_EQ(videoReports().size(), 1u);
        EXPECT_EQ(videoReports()[0].level, KOV_REPORT_WARNING);
        EXPECT_EQ(videoReports()[0].text, "Warning: [kovMswVideoCreate] " + kovUtf16ToUtf8(c.message));
        EXPECT_EQ(fresh->liveObjects(), 0);
        EXPECT_EQ(fresh->liveDevices, 0);
        if (kovMswD3D9) {
            EXPECT_EQ(kovMswD3D9->Release(), 0u);
        }
        kovMswD3D9 = nullptr;
    }
}

} // namespace
