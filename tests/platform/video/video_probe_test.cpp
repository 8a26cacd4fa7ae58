/*
 * Checks the Direct3D 9 capability probes against a fake adapter that the VideoTest fixture sets
 * up. Each test edits the adapter's format list, device types, display mode or caps, then checks
 * which format or flag each probe reports. The display-format probe comes first, because every
 * texture, DXT and depth probe takes its result as input; an unknown display format makes all of
 * them report nothing. The last test checks the format names written to the log.
 */
#include "platform/video/video_probe.h"
#include "tests/platform/video/video_fixture.h"

namespace {

using VideoProbe = VideoTest;

// Only these texture formats on the adapter.
void offerTextures(d3d9::FakeAdapter& adapter, std::initializer_list<D3DFORMAT> formats)
{
    // Only texture entries are removed, so the adapter's surface and depth entries survive. The
    // new formats are then appended in the order given, which is the order the probes see.
    std::erase_if(adapter.formats, [](const d3d9::FakeFormat& f) { return f.resourceType == D3DRTYPE_TEXTURE; });
    for (D3DFORMAT format : formats)
        adapter.formats.push_back(d3d9::FakeFormat{D3DRTYPE_TEXTURE, format});
}

// Releasing the shared Direct3D object and clearing the pointer makes every probe report UNKNOWN
// or false, whatever the display format passed in.
TEST_F(VideoProbe, WithoutDirect3DNothingQualifies)
{
    kovMswD3D9->Release();
    kovMswD3D9 = nullptr;
    for (int32_t kind : {0, 1, 2})
        EXPECT_EQ(kovMswVideoFindDisplayFormat(kind, 0), D3DFMT_UNKNOWN);
    for (D3DFORMAT display : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        EXPECT_EQ(kovMswVideoFindColorTextureFormat(display, 0), D3DFMT_UNKNOWN);
        EXPECT_EQ(kovMswVideoFindAlphaTextureFormat(display, 0), D3DFMT_UNKNOWN);
        EXPECT_FALSE(kovMswVideoHasDxt(0, display));
        EXPECT_EQ(_kovMswVideoFindDepthFormat(display, 0), D3DFMT_UNKNOWN);
    }
    EXPECT_FALSE(kovMswVideoHasVertexShader(0));
    EXPECT_FALSE(kovMswVideoHasPixelShader(0));
}

// On the typical adapter, kinds 0 and 2 give X8R8G8B8 and kind 1 gives R5G6B5. Any kind outside 0
// to 2 gives UNKNOWN, and UNKNOWN fed to the other probes gives nothing.
TEST_F(VideoProbe, DisplayFormatsByColourKind)
{
    EXPECT_EQ(kovMswVideoFindDisplayFormat(0, 0), D3DFMT_X8R8G8B8);
    EXPECT_EQ(kovMswVideoFindDisplayFormat(1, 0), D3DFMT_R5G6B5);
    EXPECT_EQ(kovMswVideoFindDisplayFormat(2, 0), D3DFMT_X8R8G8B8);
    for (int32_t kind : {3, 4, -1}) {
        const D3DFORMAT display = kovMswVideoFindDisplayFormat(kind, 0);
        EXPECT_EQ(display, D3DFMT_UNKNOWN) << kind;
        EXPECT_EQ(kovMswVideoFindColorTextureFormat(display, 0), D3DFMT_UNKNOWN);
        EXPECT_EQ(kovMswVideoFindAlphaTextureFormat(display, 0), D3DFMT_UNKNOWN);
        EXPECT_FALSE(kovMswVideoHasDxt(0, display));
        EXPECT_EQ(_kovMswVideoFindDepthFormat(display, 0), D3DFMT_UNKNOWN);
    }

    // Ten-bit display first; X1R5G5B5 after R5G6B5; windows only on what the
    // desktop shows.
    adapter().deviceTypes = {{D3DFMT_A2R10G10B10, D3DFMT_A2R10G10B10, false},
        {D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, false}, {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false}};
    // When every device-type entry has its last field false, kinds 0 and 1 still find a format in
    // list order, but kind 2 finds none. An empty list leaves nothing for any kind.
    EXPECT_EQ(kovMswVideoFindDisplayFormat(0, 0), D3DFMT_A2R10G10B10);
    EXPECT_EQ(kovMswVideoFindDisplayFormat(1, 0), D3DFMT_X1R5G5B5);
    EXPECT_EQ(kovMswVideoFindDisplayFormat(2, 0), D3DFMT_UNKNOWN);
    adapter().deviceTypes.clear();
    EXPECT_EQ(kovMswVideoFindDisplayFormat(0, 0), D3DFMT_UNKNOWN);
    EXPECT_EQ(kovMswVideoFindDisplayFormat(1, 0), D3DFMT_UNKNOWN);
}

// Kind 2 follows the desktop mode, so a 16-bit desktop yields R5G6B5 as the display format.
TEST_F(VideoProbe, ASixteenBitDesktopGivesSixteenBitTextures)
{
    adapter().displayMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_R5G6B5};
    const D3DFORMAT display = kovMswVideoFindDisplayFormat(2, 0);
    ASSERT_EQ(display, D3DFMT_R5G6B5);
    // With the adapter's default offer, a 16-bit display picks A4R4G4B4 as its alpha format.
    EXPECT_EQ(kovMswVideoFindAlphaTextureFormat(display, 0), D3DFMT_A4R4G4B4);

    struct Case {
        std::initializer_list<D3DFORMAT> offered;
        D3DFORMAT color;
        D3DFORMAT alpha;
    };
    // The colour probe prefers R5G6B5, then A1R5G5B5, then A4R4G4B4, and it ignores X1R5G5B5. The
    // alpha probe accepts only A4R4G4B4 on this display, so A8R8G8B8 on offer still gives UNKNOWN.
    const Case cases[] = {
        {{D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4}, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4},
        {{D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4},
        {{D3DFMT_A4R4G4B4}, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4},
        {{D3DFMT_R5G6B5, D3DFMT_A8R8G8B8}, D3DFMT_R5G6B5, D3DFMT_UNKNOWN},
        {{D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5}, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},
    };
    // offerTextures replaces the texture list on each pass, so each case sees only its own
    // formats.
    for (const Case& c : cases) {
        offerTextures(adapter(), c.offered);
        EXPECT_EQ(kovMswVideoFindColorTextureFormat(display, 0), c.color);
        EXPECT_EQ(kovMswVideoFindAlphaTextureFormat(display, 0), c.alpha);
    }
}

// A2R10G10B10 counts as a 32-bit display here. On any 32-bit display, A8R8G8B8 serves for both
// colour and alpha.
TEST_F(VideoProbe, ThirtyTwoBitDisplaysUseA8R8G8B8)
{
    for (D3DFORMAT display : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10}) {
        EXPECT_EQ(kovMswVideoFindColorTextureFormat(display, 0), D3DFMT_A8R8G8B8);
        EXPECT_EQ(kovMswVideoFindAlphaTextureFormat(display, 0), D3DFMT_A8R8G8B8);
    }
    // With no A8R8G8B8 on offer, a 32-bit display does not fall back to the 16-bit alpha format.
    offerTextures(adapter(), {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4});
    EXPECT_EQ(kovMswVideoFindAlphaTextureFormat(D3DFMT_X8R8G8B8, 0), D3DFMT_UNKNOWN);
}

// Either DXT1 or DXT5 alone is enough for the DXT probe, while DXT3 does not count.
TEST_F(VideoProbe, EitherDxtFormatCounts)
{
    offerTextures(adapter(), {D3DFMT_DXT5});
    EXPECT_TRUE(kovMswVideoHasDxt(0, D3DFMT_X8R8G8B8));
    offerTextures(adapter(), {D3DFMT_DXT1});
    EXPECT_TRUE(kovMswVideoHasDxt(0, D3DFMT_X8R8G8B8));
    offerTextures(adapter(), {D3DFMT_DXT3, D3DFMT_A8R8G8B8});
    EXPECT_FALSE(kovMswVideoHasDxt(0, D3DFMT_X8R8G8B8));
}

// The pixel-shader probe says what the 3D device finds: a device with
// version 2.0 and the OpenGL back end's four blend stages has one.
TEST_F(VideoProbe, ShaderProbesNeedVersionTwoAndTheVertexShaderEnoughStreams)
{
    // The typical caps pass both probes. Each case starts again from a copy of those caps and
    // changes one field.
    EXPECT_TRUE(kovMswVideoHasVertexShader(0));
    EXPECT_TRUE(kovMswVideoHasPixelShader(0));
    D3DCAPS9& caps = adapter().caps;
    struct Case {
        void (*change)(D3DCAPS9&);
        bool vertex;
        bool pixel;
    };
    // A 1.1 vertex shader or 15 streams fails only the vertex probe, and a 1.4 pixel shader fails
    // only the pixel probe. Four blend stages still pass.
    const Case cases[] = {
        {[](D3DCAPS9& c) { c.VertexShaderVersion = D3DVS_VERSION(1, 1); }, false, true},
        {[](D3DCAPS9& c) { c.VertexShaderVersion = D3DVS_VERSION(3, 0); }, true, true},
        {[](D3DCAPS9& c) { c.MaxStreams = 15; }, false, true},
        {[](D3DCAPS9& c) { c.PixelShaderVersion = D3DPS_VERSION(1, 4); }, true, false},
        {[](D3DCAPS9& c) { c.MaxTextureBlendStages = 4; }, true, true},
    };
    const D3DCAPS9 typical = caps;
    for (const Case& c : cases) {
        caps = typical;
        c.change(caps);
        EXPECT_EQ(kovMswVideoHasVertexShader(0), c.vertex);
        EXPECT_EQ(kovMswVideoHasPixelShader(0), c.pixel);
    }
    caps = typical;
    // If GetDeviceCaps fails, both probes report false, even with caps that would otherwise pass.
    adapter().capsResult = D3DERR_NOTAVAILABLE;
    EXPECT_FALSE(kovMswVideoHasVertexShader(0));
    EXPECT_FALSE(kovMswVideoHasPixelShader(0));
}

TEST_F(VideoProbe, DepthFormatIsTheFirstThatPassesBothChecks)
{
    auto& a = adapter();
    // Surface entries are replaced by the five depth-stencil candidates. With the match list
    // emptied, no candidate passes the second check, so the result is UNKNOWN.
    std::erase_if(a.formats, [](const d3d9::FakeFormat& f) { return f.resourceType == D3DRTYPE_SURFACE; });
    a.depthMatches.clear();
    for (D3DFORMAT format : {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D24X8, D3DFMT_D16})
        a.formats.push_back(d3d9::FakeFormat{D3DRTYPE_SURFACE, format, D3DUSAGE_DEPTHSTENCIL});
    EXPECT_EQ(_kovMswVideoFindDepthFormat(D3DFMT_X8R8G8B8, 0), D3DFMT_UNKNOWN);

    // D32 matches only another render-target format; D24X8 and D16 match.
    a.depthMatches = {{D3DFMT_R5G6B5, D3DFMT_D32}, {D3DFMT_UNKNOWN, D3DFMT_D16}, {D3DFMT_UNKNOWN, D3DFMT_D24X8}};
    // An UNKNOWN first field matches any display. For X8R8G8B8 the answer is D24X8 rather than
    // D16, so candidate order decides the result, not match-list order. D32 is paired only with
    // R5G6B5, so that display gets D32.
    EXPECT_EQ(_kovMswVideoFindDepthFormat(D3DFMT_X8R8G8B8, 0), D3DFMT_D24X8);
    EXPECT_EQ(_kovMswVideoFindDepthFormat(D3DFMT_R5G6B5, 0), D3DFMT_D32);
    // D24X4S4 comes before D24X8 among the candidates, so adding its match makes it the answer.
    a.depthMatches.push_back({D3DFMT_UNKNOWN, D3DFMT_D24X4S4});
    EXPECT_EQ(_kovMswVideoFindDepthFormat(D3DFMT_X8R8G8B8, 0), D3DFMT_D24X4S4);
}

// Every format without a name of its own comes back as "UNKNOWN", including DXT3, X4R4G4B4 and an
// out-of-range value. Streaming c.format labels a failing case with its value.
TEST(VideoFormatName, NamesTheFormatsOfTheLog)
{
    struct Case {
        D3DFORMAT format;
        const char16_t* name;
    };
    const Case cases[] = {{D3DFMT_A8R8G8B8, u"A8R8G8B8"}, {D3DFMT_X8R8G8B8, u"X8R8G8B8"}, {D3DFMT_R5G6B5, u"R5G6B5"},
        {D3DFMT_X1R5G5B5, u"X1R5G5B5"}, {D3DFMT_A1R5G5B5, u"A1R5G5B5"}, {D3DFMT_A4R4G4B4, u"A4R4G4B4"},
        {D3DFMT_A2R10G10B10, u"A2R10G10B10"}, {D3DFMT_D32, u"D32"}, {D3DFMT_D24S8, u"D24S8"},
        {D3DFMT_D24X8, u"D24X8"}, {D3DFMT_D24X4S4, u"D24X4S4"}, {D3DFMT_D16, u"D16"}, {D3DFMT_DXT1, u"DXT1"},
        {D3DFMT_DXT5, u"DXT5"}, {D3DFMT_UNKNOWN, u"UNKNOWN"}, {D3DFMT_DXT3, u"UNKNOWN"},
        {D3DFMT_X4R4G4B4, u"UNKNOWN"}, {static_cast<D3DFORMAT>(0xFFFFFFFF), u"UNKNOWN"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(_kovMswVideoGetFormatName(c.format)), c.name) << c.format;
}

} // namespace
