/*
 * Checks the device-state cache that the video object keeps in front of the Direct3D device. Each
 * render, stage and sampler entry has three values and two change-list links, with a flag marking
 * entries the cache tracks. The tests check three things: the full state is sent in a fixed order
 * just after CreateDevice, the device then holds the cache's defaults, and applying pending
 * changes updates both device and cache and empties the change lists. The last test shows that
 * initialisation writes every tracked entry over garbage memory.
 */
#include <bit>
#include <string>

#include "tests/platform/video/video_fixture.h"

namespace {

class VideoState : public VideoTest {
protected:
    void SetUp() override
    {
        // The video object is created here, so every test starts after CreateDevice and the
        // initial state upload.
        VideoTest::SetUp();
        video = kovMswVideoCreate(testWindow(), nullptr);
        ASSERT_NE(video, nullptr);
    }

    // The methods called since `first`, runs of one method as "Name*count".
    std::vector<std::string> methodRuns(const std::string& first)
    {
        const std::vector<std::string> methods = system->log.methods();
        std::vector<std::string> runs;
        size_t at = 0;
        while (at < methods.size() && methods[at] != first)
            ++at;
        while (at < methods.size()) {
            size_t end = at;
            while (end < methods.size() && methods[end] == methods[at])
                ++end;
            runs.push_back(end - at == 1 ? methods[at] : methods[at] + "*" + std::to_string(end - at));
            at = end;
        }
        return runs;
    }
};

TEST_F(VideoState, TheWholeCacheIsSentInItsOrderRightAfterTheDeviceIsMade)
{
    const std::vector<std::string> runs = methodRuns("CreateDevice");
    ASSERT_GE(runs.size(), 12u);
    // runs[2] is taken from the log itself, because the number of render states is only known from
    // the calls. That count is checked below.
    const std::vector<std::string> expected = {"CreateDevice", "EvictManagedResources", runs[2],
        "SetTextureStageState*144", "SetSamplerState*208", "SetTexture*16", "SetFVF", "SetVertexShader",
        "SetPixelShader", "SetStreamSource*16", "SetIndices", "GetRenderTarget"};
    EXPECT_EQ(std::vector<std::string>(runs.begin(), runs.begin() + 12), expected);

    // Render states in index order from D3DRS_ZENABLE on, point size and the
    // debug token never among them.
    const std::vector<std::string> states = system->log.calls("SetRenderState");
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(runs[2], "SetRenderState*" + std::to_string(states.size()));
    // The first call sets state 7, D3DRS_ZENABLE, to true. stoi reads the number after the
    // parenthesis and stops at the comma.
    EXPECT_EQ(states.front(), "dev.SetRenderState(7,1)");
    EXPECT_EQ(states.back().rfind("dev.SetRenderState(209,", 0), 0u);
    // Each state index must be greater than the one before, so no state is sent twice or out of
    // order.
    int previous = 0;
    for (const std::string& call : states) {
        const int state = std::stoi(call.substr(call.find('(') + 1));
        EXPECT_GT(state, previous);
        EXPECT_NE(state, D3DRS_POINTSIZE);
        EXPECT_NE(state, D3DRS_DEBUGMONITORTOKEN);
        previous = state;
    }
    EXPECT_EQ(system->log.calls("SetFVF"), std::vector<std::string>{"dev.SetFVF(0x112)"});
}

TEST_F(VideoState, TheDeviceHoldsTheCachesDefaultsAfterCreation)
{
    const d3d9::DeviceState& state = video->device->state();
    EXPECT_EQ(state.renderStates[D3DRS_CULLMODE], D3DCULL_CW);
    EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(state.renderStates[D3DRS_ZENABLE], D3DZB_TRUE);
    EXPECT_EQ(state.renderStates[D3DRS_ALPHABLENDENABLE], 0u);
    for (D3DRENDERSTATETYPE source : {D3DRS_SRCBLEND, D3DRS_SRCBLENDALPHA})
        EXPECT_EQ(state.renderStates[source], D3DBLEND_SRCALPHA);
    for (D3DRENDERSTATETYPE destination : {D3DRS_DESTBLEND, D3DRS_DESTBLENDALPHA})
        EXPECT_EQ(state.renderStates[destination], D3DBLEND_INVSRCALPHA);

    // Stage 0 takes its second arguments from the diffuse colour and later stages from the current
    // result. Each stage uses the texture coordinates with its own index.
    for (uint32_t stage = 0; stage < 8; ++stage) {
        SCOPED_TRACE(stage);
        const auto& s = state.stageStates[stage];
        EXPECT_EQ(s[D3DTSS_COLOROP], D3DTOP_MODULATE);
        EXPECT_EQ(s[D3DTSS_ALPHAOP], D3DTOP_MODULATE);
        EXPECT_EQ(s[D3DTSS_COLORARG1], D3DTA_TEXTURE);
        EXPECT_EQ(s[D3DTSS_COLORARG2], stage == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT);
        EXPECT_EQ(s[D3DTSS_ALPHAARG2], stage == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT);
        EXPECT_EQ(s[D3DTSS_TEXCOORDINDEX], stage);
        EXPECT_EQ(s[D3DTSS_RESULTARG], D3DTA_CURRENT);
    }
    for (uint32_t sampler = 0; sampler < 16; ++sampler) {
        SCOPED_TRACE(sampler);
        const auto& s = state.samplerStates[sampler];
        for (D3DSAMPLERSTATETYPE address : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
            EXPECT_EQ(s[address], D3DTADDRESS_CLAMP);
        for (D3DSAMPLERSTATETYPE filter : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER})
            EXPECT_EQ(s[filter], D3DTEXF_LINEAR);
        EXPECT_EQ(s[D3DSAMP_MAXANISOTROPY], 1u);
    }
    EXPECT_EQ(state.fvf, KOV_MSW_VIDEO_DEFAULT_FVF);
}

TEST_F(VideoState, PointSizeKeepsTheDevicesOwnValue)
{
    const uint32_t size = std::bit_cast<uint32_t>(7.5f);
    ASSERT_EQ(video->device->SetRenderState(D3DRS_POINTSIZE, size), D3D_OK);
    // Applying everything leaves the point size the device already had, because that entry is not
    // tracked.
    _kovMswVideoStateApplyAll(video);
    EXPECT_EQ(video->device->state().renderStates[D3DRS_POINTSIZE], size);
    EXPECT_FALSE(video->state.render[D3DRS_POINTSIZE].flags & KOV_MSW_VIDEO_STATE_TRACKED);
}

TEST_F(VideoState, SendingClearsMarksAgreesValuesAndEmptiesTheChangeLists)
{
    KOVRA_MSW_VIDEO_STATE& cache = video->state;
    // Each entry is marked by hand with flag bits and a pending value in values[2]. Entries are
    // linked into one of two change lists, and stage and sampler entries sit in flat arrays
    // indexed unit times type count plus type.
    KOVRA_MSW_VIDEO_RENDER_STATE& cull = cache.render[D3DRS_CULLMODE];
    cull.flags |= 0x6;
    cull.values[2] = D3DCULL_NONE;
    kovListAddTail(&cache.renderChanges[0], &cull.links[0]);
    kovListAddTail(&cache.renderChanges[1], &cull.links[1]);
    KOVRA_MSW_VIDEO_SAMPLER_STATE& wrap = cache.sampler[2 * KOV_MSW_VIDEO_SAMPLER_TYPES + D3DSAMP_ADDRESSV];
    wrap.flags |= 0x2;
    wrap.values[2] = D3DTADDRESS_WRAP;
    kovListAddTail(&cache.samplerChanges[1], &wrap.links[1]);
    KOVRA_MSW_VIDEO_STAGE_STATE& op = cache.stage[5 * KOV_MSW_VIDEO_STAGE_TYPES + D3DTSS_COLOROP];
    op.flags |= 0x4;
    op.values[2] = D3DTOP_SELECTARG1;
    kovListAddTail(&cache.stageChanges[0], &op.links[0]);
    kovListAddTail(&cache.textureChanges[0], &cache.texture[3].links[0]);
    kovListAddTail(&cache.streamChanges[1], &cache.stream[9].links[1]);

    // Applying sends the pending values. Each entry's flags go back to tracked only, its other
    // value words take the sent value, and every change list becomes empty with its head linked to
    // itself.
    _kovMswVideoStateApplyAll(video);

    const d3d9::DeviceState& state = video->device->state();
    EXPECT_EQ(state.renderStates[D3DRS_CULLMODE], D3DCULL_NONE);
    EXPECT_EQ(state.samplerStates[2][D3DSAMP_ADDRESSV], D3DTADDRESS_WRAP);
    EXPECT_EQ(state.stageStates[5][D3DTSS_COLOROP], D3DTOP_SELECTARG1);
    EXPECT_EQ(cull.flags, KOV_MSW_VIDEO_STATE_TRACKED);
    EXPECT_EQ(cull.values[0], D3DCULL_NONE);
    EXPECT_EQ(cull.values[1], D3DCULL_NONE);
    EXPECT_EQ(wrap.flags, KOV_MSW_VIDEO_STATE_TRACKED);
    EXPECT_EQ(wrap.values[0], D3DTADDRESS_WRAP);
    EXPECT_EQ(op.flags, KOV_MSW_VIDEO_STATE_TRACKED);
    EXPECT_EQ(op.values[1], D3DTOP_SELECTARG1);
    for (const KOVRA_LIST* lists : {cache.renderChanges, cache.stageChanges, cache.samplerChanges,
             cache.textureChanges, cache.streamChanges}) {
        EXPECT_EQ(lists[0].count, 0u);
        EXPECT_EQ(lists[1].count, 0u);
        EXPECT_EQ(lists[0].head.next, &lists[0].head);
    }
}

TEST_F(VideoState, ClearingTheListsEmptiesAllTen)
{
    KOVRA_MSW_VIDEO_STATE& cache = video->state;
    kovListAddTail(&cache.renderChanges[1], &cache.render[D3DRS_FOGENABLE].links[1]);
    kovListAddTail(&cache.stageChanges[0], &cache.stage[3].links[0]);
    kovListAddTail(&cache.samplerChanges[1], &cache.sampler[20].links[1]);
    kovListAddTail(&cache.textureChanges[0], &cache.texture[15].links[0]);
    kovListAddTail(&cache.streamChanges[0], &cache.stream[0].links[0]);
    kovListAddTail(&cache.streamChanges[1], &cache.stream[0].links[1]);
    system->log.clear();
    // Clearing the five pairs of change lists touches only the cache and makes no device call.
    _kovMswVideoStateClearLists(video);
    EXPECT_TRUE(system->log.entries().empty());
    for (const KOVRA_LIST* lists : {cache.renderChanges, cache.stageChanges, cache.samplerChanges,
             cache.textureChanges, cache.streamChanges}) {
        EXPECT_EQ(lists[0].count + lists[1].count, 0u);
    }
}

TEST(VideoStateInit, EveryTrackedEntryHoldsItsDefaultInEveryWord)
{
    auto* video = static_cast<KOVRA_MSW_VIDEO*>(std::calloc(1, sizeof(KOVRA_MSW_VIDEO)));
    // Filling the state with 0xAB means any field that initialisation skipped would show up as
    // garbage.
    std::memset(&video->state, 0xAB, sizeof video->state);
    _kovMswVideoStateInit(video);
    const KOVRA_MSW_VIDEO_STATE& cache = video->state;
    const auto& cull = cache.render[D3DRS_CULLMODE];
    // A tracked entry holds its default in all three value words and records its own index.
    // Untracked entries, such as render state 10, the debug token, stage type 12 and sampler type
    // 0, get zero flags.
    EXPECT_EQ(cull.flags, KOV_MSW_VIDEO_STATE_TRACKED);
    EXPECT_EQ(cull.state, uint32_t{D3DRS_CULLMODE});
    EXPECT_EQ(cull.values[0], D3DCULL_CW);
    EXPECT_EQ(cull.values[1], D3DCULL_CW);
    EXPECT_EQ(cull.values[2], D3DCULL_CW);
    EXPECT_EQ(cache.render[10].flags, 0u);
    EXPECT_EQ(cache.render[D3DRS_DEBUGMONITORTOKEN].flags, 0u);
    // Float states hold the bits of their float value, so FOGEND holds the bit pattern of 1.0f.
    EXPECT_EQ(cache.render[D3DRS_FOGEND].values[2], std::bit_cast<uint32_t>(1.0f));
    const auto& coords = cache.stage[6 * KOV_MSW_VIDEO_STAGE_TYPES + D3DTSS_TEXCOORDINDEX];
    EXPECT_EQ(coords.stage, 6u);
    EXPECT_EQ(coords.type, uint32_t{D3DTSS_TEXCOORDINDEX});
    EXPECT_EQ(coords.values[0], 6u);
    EXPECT_EQ(cache.stage[6 * KOV_MSW_VIDEO_STAGE_TYPES + 12].flags, 0u);
    EXPECT_EQ(cache.sampler[15 * KOV_MSW_VIDEO_SAMPLER_TYPES].flags, 0u);
    const auto& filter = cache.sampler[15 * KOV_MSW_VIDEO_SAMPLER_TYPES + D3DSAMP_MIPFILTER];
    EXPECT_EQ(filter.sampler, 15u);
    EXPECT_EQ(filter.values[1], D3DTEXF_LINEAR);
    EXPECT_EQ(cache.texture[15].flags, KOV_MSW_VIDEO_STATE_TRACKED);
    EXPECT_EQ(cache.texture[15].values[1], nullptr);
    EXPECT_EQ(cache.vertexFormat.flags, KOV_MSW_VIDEO_FVF_FLAGS);
    EXPECT_EQ(cache.vertexFormat.fvf[1], KOV_MSW_VIDEO_DEFAULT_FVF);
    EXPECT_EQ(cache.stream[9].stream, 9u);
    EXPECT_EQ(cache.indices[1], nullptr);
    // The change lists are initialised empty, with each head linked to itself.
    EXPECT_EQ(cache.streamChanges[1].count, 0u);
    EXPECT_EQ(cache.streamChanges[1].head.next, &cache.streamChanges[1].head);
    std::free(video);
}

} // namespace
