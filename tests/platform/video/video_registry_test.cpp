/*
 * Checks how the video object keeps track of textures, wipes, buffer caches, fonts and shaders,
 * and how it tears them down. Records are added straight into the object's pools and lists, then
 * destroyed one by one through the release functions or all together through kovMswVideoDestroy.
 * The debug reports that destruction writes are compared line by line, and the fake device shows
 * which Direct3D objects are still alive. The last tests cover rebuilding render targets on a
 * device reset and the records per chunk in each pool.
 */
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tests/platform/video/video_fixture.h"

namespace {

class VideoRegistry : public VideoTest {
protected:
    void SetUp() override
    {
        // The fixture's own set-up runs first and creates the fake system that kovMswVideoCreate
        // uses. Clearing the reports afterwards means creation's output never counts towards a
        // test's expectations.
        VideoTest::SetUp();
        video = kovMswVideoCreate(testWindow(), nullptr);
        ASSERT_NE(video, nullptr);
        videoReports().clear();
    }

    void destroyVideo()
    {
        // The pointer is cleared after destruction so that `video` never refers to a destroyed
        // object.
        kovMswVideoDestroy(video);
        video = nullptr;
    }

    // Takes a record from the pool for the given cache kind. The index cache gets a 64-byte 16-bit
    // index buffer and every other kind a 64-byte vertex buffer, both managed. The record is
    // appended to that kind's list, and EXPECT is used rather than ASSERT because gtest's ASSERT
    // macros only work in functions returning void.
    KOVRA_MSW_BUFCACHE* registerBufcache(uint32_t cache)
    {
        auto* record = static_cast<KOVRA_MSW_BUFCACHE*>(kovPoolAlloc(&kovMswVideoBufcachePools[cache]));
        record->buffer = nullptr;
        if (cache == KOV_MSW_VIDEO_BUFCACHE_INDEX) {
            IDirect3DIndexBuffer9* buffer = nullptr;
            EXPECT_EQ(video->device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
            record->buffer = buffer;
        } else {
            IDirect3DVertexBuffer9* buffer = nullptr;
            EXPECT_EQ(video->device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
            record->buffer = buffer;
        }
        kovListAddTail(&video->bufcaches[cache], &record->link);
        return record;
    }
};

// A video with nothing registered is destroyed without writing any report line.
TEST_F(VideoRegistry, NothingRegisteredWritesNoDebugLine)
{
    destroyVideo();
    EXPECT_TRUE(videoReports().empty());
}

// Three references produce three force-destroy lines, yet the texture is destroyed once: both the
// texture pool and the reference pool end empty.
TEST_F(VideoRegistry, ATextureHeldThreeTimesIsNamedThreeTimesAndDestroyedOnce)
{
    registerTexture(u"stage/floor", 3, 0, 2);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 2);
    destroyVideo();
    const std::vector<std::string> lines(3, "Debug: [_kovMswVideoTextureDestroyAll] force destroy(stage/floor)");
    EXPECT_EQ(reportsAt(KOV_REPORT_DEBUG), lines);
    EXPECT_EQ(videoReports().size(), 3u);
    EXPECT_EQ(kovMswVideoTexturePool.used, 0u);
    EXPECT_EQ(kovMswVideoTextureRefPool.used, 0u);
}

// Reports are UTF-8, so the Japanese name is converted before comparing. A texture with no name is
// reported as "no name", and one with two references appears twice in a row.
TEST_F(VideoRegistry, TexturesAreDestroyedInListOrderAndUnnamedOnesSaySo)
{
    // The first texture goes with its last reference while the walk is on
    // it; the walk carries on with the next one.
    registerTexture(nullptr, 1);
    registerTexture(u"テクスチャ", 2);
    registerTexture(u"last", 1);
    destroyVideo();
    const std::vector<std::string> expected = {
        "Debug: [_kovMswVideoTextureDestroyAll] force destroy(no name)",
        kovUtf16ToUtf8(u"Debug: [_kovMswVideoTextureDestroyAll] force destroy(テクスチャ)"),
        kovUtf16ToUtf8(u"Debug: [_kovMswVideoTextureDestroyAll] force destroy(テクスチャ)"),
        "Debug: [_kovMswVideoTextureDestroyAll] force destroy(last)",
    };
    EXPECT_EQ(reportsAt(KOV_REPORT_DEBUG), expected);
    EXPECT_EQ(kovMswVideoTexturePool.used, 0u);
}

TEST_F(VideoRegistry, DroppingTheLastReferenceDestroysTheTexture)
{
    KOVRA_MSW_TEXTURE* texture = registerTexture(u"sky", 2);
    KOVRA_MSW_TEXTURE* other = registerTexture(u"sea", 1);
    // The first reference is taken from the head of the texture's reference list.
    auto* first = static_cast<KOVRA_MSW_TEXTURE_REF*>(kovListElement(&texture->references, texture->references.head.next));
    // Dropping one of two references keeps the name in the hash and the texture in the list.
    _kovMswVideoTextureRelease(first);
    EXPECT_EQ(texture->references.count, 1u);
    EXPECT_EQ(kovHashFind(&video->textureNames, u"sky"), texture);
    EXPECT_EQ(video->textures.count, 2u);

    auto* last = static_cast<KOVRA_MSW_TEXTURE_REF*>(kovListElement(&texture->references, texture->references.head.next));
    // Dropping the last reference removes the name, unlinks the texture, frees its pool blocks and
    // device texture, and writes no report; only the destroy-all path reports.
    _kovMswVideoTextureRelease(last);
    EXPECT_EQ(kovHashFind(&video->textureNames, u"sky"), nullptr);
    EXPECT_EQ(kovHashFind(&video->textureNames, u"sea"), other);
    EXPECT_EQ(video->textures.count, 1u);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 1);
    EXPECT_EQ(kovMswVideoTexturePool.used, 1u);
    EXPECT_EQ(kovMswVideoTextureRefPool.used, 1u);
    EXPECT_TRUE(videoReports().empty());
}

TEST_F(VideoRegistry, NameHashesAreCaseSensitiveWithOneHundredTwentyEightBuckets)
{
    EXPECT_EQ(video->textureNames.bucketCount, 128u);
    EXPECT_EQ(video->wipeNames.bucketCount, 128u);
    KOVRA_MSW_WIPE* wipe = registerWipe(u"Fade", 1);
    EXPECT_EQ(kovHashFind(&video->wipeNames, u"Fade"), wipe);
    EXPECT_EQ(kovHashFind(&video->wipeNames, u"fade"), nullptr);
    // FNV-1 over the units, those above 0xFF high byte first.
    EXPECT_EQ(video->wipeNames.hash(nullptr, u"a"), (0x811C9DC5u * 0x01000193u) ^ 0x61u);
    const uint32_t high = (0x811C9DC5u * 0x01000193u) ^ 0x30u;
    EXPECT_EQ(video->wipeNames.hash(nullptr, u"\u3042"), (high * 0x01000193u) ^ 0x42u);
}

TEST_F(VideoRegistry, WipesAreNamedForEveryReferenceAndFreed)
{
    registerWipe(u"circle", 2);
    KOVRA_MSW_WIPE* bars = registerWipe(u"bars", 1);
    auto* reference = static_cast<KOVRA_MSW_WIPE_REF*>(kovListElement(&bars->references, bars->references.head.next));
    // Releasing the only reference of "bars" removes it at once, so the destroy-all later names
    // only circle, twice, and slide.
    _kovMswVideoWipeRelease(reference);
    EXPECT_EQ(kovHashFind(&video->wipeNames, u"bars"), nullptr);
    EXPECT_EQ(video->wipes.count, 1u);
    registerWipe(u"slide", 1);
    destroyVideo();
    const std::vector<std::string> expected = {
        "Debug: [_kovMswVideoWipeDestroyAll] force destroy(circle)",
        "Debug: [_kovMswVideoWipeDestroyAll] force destroy(circle)",
        "Debug: [_kovMswVideoWipeDestroyAll] force destroy(slide)",
    };
    EXPECT_EQ(reportsAt(KOV_REPORT_DEBUG), expected);
    EXPECT_EQ(kovMswVideoWipePool.used, 0u);
    EXPECT_EQ(kovMswVideoWipeRefPool.used, 0u);
}

// Registration order is index, colour, coord, coord, texcoord, blend, but destruction runs coord,
// blend, colour, texcoord, index. So the destroy-all walks the kinds in its own fixed order, with
// one text per kind.
TEST_F(VideoRegistry, BufferCachesGoInTheirOrderWithTheirOwnTexts)
{
    registerBufcache(KOV_MSW_VIDEO_BUFCACHE_INDEX);
    registerBufcache(KOV_MSW_VIDEO_BUFCACHE_VERTEX_COLOR);
    registerBufcache(KOV_MSW_VIDEO_BUFCACHE_VERTEX_COORD);
    registerBufcache(KOV_MSW_VIDEO_BUFCACHE_VERTEX_COORD);
    registerBufcache(KOV_MSW_VIDEO_BUFCACHE_VERTEX_TEXCOORD);
    // A record without its buffer.
    KOVRA_MSW_BUFCACHE* empty = registerBufcache(KOV_MSW_VIDEO_BUFCACHE_VERTEX_BLEND);
    // The blend record keeps its place with a null buffer, and it still gets its report line. That
    // leaves four live vertex buffers: two coord, one colour and one texcoord.
    empty->buffer->Release();
    empty->buffer = nullptr;
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::VertexBuffer), 4);
    destroyVideo();
    const std::vector<std::string> expected = {
        "Debug: [_kovMswVideoBufcacheDestroyAll] force destroy vertex coord",
        "Debug: [_kovMswVideoBufcacheDestroyAll] force destroy vertex coord",
        "Debug: [_kovMswVideoBufcacheDestroyAll] force destroy vertex blend",
        "Debug: [_kovMswVideoBufcacheDestroyAll] force destroy vertex color",
        "Debug: [_kovMswVideoBufcacheDestroyAll] force destroy vertex texcoord",
        "Debug: [_kovMswVideoBufcacheDestroyAll] force destroy index",
    };
    EXPECT_EQ(reportsAt(KOV_REPORT_DEBUG), expected);
    for (const KOVRA_POOL& pool : kovMswVideoBufcachePools)
        EXPECT_EQ(pool.used, 0u);
}

TEST_F(VideoRegistry, FontsReleaseTheirGlyphRenderingHandles)
{
    // Each font record has a real FreeType library and a heap block, because the destroy-all works
    // on these fields. Each of the two fonts writes one line.
    for (int i = 0; i < 2; ++i) {
        auto* font = static_cast<KOVRA_MSW_FONT*>(std::calloc(1, sizeof(KOVRA_MSW_FONT)));
        font->video = video;
        ASSERT_EQ(FT_Init_FreeType(&font->library), 0);
        font->glyphs = std::malloc(256);
        kovListAddTail(&video->fonts, &font->link);
    }
    destroyVideo();
    EXPECT_EQ(reportsAt(KOV_REPORT_DEBUG),
        std::vector<std::string>(2, "Debug: [_kovMswVideoFontDestroyAll] force destroy"));
}

TEST_F(VideoRegistry, ShadersStillListedGoBeforeTheBuiltInPair)
{
    for (int i = 0; i < 3; ++i) {
        auto* shader = static_cast<KOVRA_MSW_SHADER*>(kovPoolAlloc(&kovMswVideoShaderPool));
        kovListAddTail(&video->shaders.list, &shader->link);
    }
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::VertexShader), 1);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::PixelShader), 1);
    // The log is cleared so that only the calls made by the destroy are checked.
    system->log.clear();
    _kovMswVideoShaderDestroyDevice(video);
    // The three listed shaders hold no device objects. They produce three lines and return to the
    // pool, and then the built-in vertex and pixel shaders account for the only two Release calls.
    EXPECT_EQ(reportsAt(KOV_REPORT_DEBUG),
        std::vector<std::string>(3, "Debug: [_kovMswVideoShaderDestroyDevice] force destroy"));
    EXPECT_EQ(kovMswVideoShaderPool.used, 0u);
    EXPECT_EQ(video->shaders.list.count, 0u);
    EXPECT_EQ(system->log.methods(), (std::vector<std::string>{"Release", "Release"}));
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::VertexShader), 0);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::PixelShader), 0);
    EXPECT_EQ(video->shaders.vertexConstants, nullptr);
}

TEST_F(VideoRegistry, RenderTargetsAreMadeAgainOnReset)
{
    KOVRA_MSW_TEXTURE* target = registerTexture(u"target", 1, KOV_MSW_TEXTURE_RENDER_TARGET);
    KOVRA_MSW_TEXTURE* plain = registerTexture(u"plain", 1);
    system->log.clear();
    // Only the texture flagged as a render target is made again, and it is marked restored; the
    // plain texture's flags stay zero.
    EXPECT_TRUE(_kovMswVideoTextureOnReset(video));
    EXPECT_EQ(system->log.calls("CreateTexture").size(), 1u);
    EXPECT_EQ(system->log.calls("CreateTexture")[0].rfind("dev.CreateTexture(16,8,1,0x1,X8R8G8B8,0", 0), 0u);
    ASSERT_NE(target->textures[0], nullptr);
    EXPECT_EQ(target->flags, KOV_MSW_TEXTURE_RESTORED);
    EXPECT_EQ(plain->flags, 0u);

    // Present already: nothing to make.
    system->log.clear();
    // A second reset finds the device texture already there, so it creates nothing and reports
    // nothing.
    EXPECT_TRUE(_kovMswVideoTextureOnReset(video));
    EXPECT_TRUE(system->log.calls("CreateTexture").empty());
    EXPECT_TRUE(videoReports().empty());
}

TEST_F(VideoRegistry, ARenderTargetThatCannotBeMadeFailsTheReset)
{
    KOVRA_MSW_TEXTURE* first = registerTexture(u"first", 1, KOV_MSW_TEXTURE_RENDER_TARGET);
    KOVRA_MSW_TEXTURE* second = registerTexture(u"second", 1, KOV_MSW_TEXTURE_RENDER_TARGET);
    // The scripted failure hits the first CreateTexture. The reset then returns false with a
    // single report, the first texture is marked restored even though it has no device texture,
    // and the second is never reached.
    system->script(d3d9::FakeCall::CreateTexture, {D3DERR_OUTOFVIDEOMEMORY});
    EXPECT_FALSE(_kovMswVideoTextureOnReset(video));
    EXPECT_EQ(reportsAt(KOV_REPORT_DEBUG),
        std::vector<std::string>{"Debug: [_kovMswVideoTextureOnReset] can't restore"});
    EXPECT_EQ(first->textures[0], nullptr);
    EXPECT_EQ(first->flags, KOV_MSW_TEXTURE_RESTORED);
    EXPECT_EQ(second->flags, 0u);

    // The device set-up fails with it.
    EXPECT_TRUE(_kovMswVideoSetup(video));
    system->script(d3d9::FakeCall::CreateTexture, {D3DERR_OUTOFVIDEOMEMORY});
    for (KOVRA_MSW_TEXTURE* texture : {first, second}) {
        texture->textures[0]->Release();
        texture->textures[0] = nullptr;
    }
    EXPECT_FALSE(_kovMswVideoSetup(video));
}

TEST(VideoPools, EachPoolHasItsRecordsPerChunk)
{
    _kovMswVideoTextureInit();
    _kovMswVideoWipeInit();
    _kovMswVideoBufcacheInit();
    _kovMswVideoShaderInit();
    EXPECT_EQ(kovMswVideoTexturePool.blocksPerChunk, 64u);
    EXPECT_EQ(kovMswVideoTextureRefPool.blocksPerChunk, 64u);
    EXPECT_EQ(kovMswVideoWipePool.blocksPerChunk, 64u);
    EXPECT_EQ(kovMswVideoWipeRefPool.blocksPerChunk, 64u);
    EXPECT_EQ(kovMswVideoShaderPool.blocksPerChunk, 128u);
    for (const KOVRA_POOL& pool : kovMswVideoBufcachePools)
        EXPECT_EQ(pool.blocksPerChunk, 128u);
    // Sixty-five allocations need more than one chunk of 64, so the pool holds two chunks until
    // _kovMswVideoTerm frees them all.
    for (int i = 0; i < 65; ++i)
        kovPoolAlloc(&kovMswVideoTexturePool);
    EXPECT_EQ(kovMswVideoTexturePool.chunkCount, 2u);
    _kovMswVideoTerm();
    EXPECT_EQ(kovMswVideoTexturePool.chunkCount, 0u);
    EXPECT_EQ(kovMswVideoTexturePool.used, 0u);
}

} // namespace
