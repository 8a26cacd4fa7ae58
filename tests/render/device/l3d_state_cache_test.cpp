/*
 * Tests the device's render, sampler, texture-stage and texture state cache on the fake back end.
 * Set calls only record a wanted value and link the entry into a dirty list and, while it differs
 * from the default, a changed list; FlushState sends each dirty entry whose wanted value differs
 * from the applied one, group by group, newest first, then the vertex format. ResetState wants the
 * defaults again for every entry on the changed lists, so a flush afterwards undoes exactly what
 * was applied. held() reads what the fake device really holds, which tells sent state apart from
 * cached state.
 */
#include <bit>
#include <functional>

#include "render/device/l3dtexture.h"
#include "tests/render/device/l3d_fake_fixture.h"

namespace {

class L3DStateCacheTest : public L3DFakeTest {
protected:
    void SetUp() override
    {
        L3DFakeTest::SetUp();
        createWindowed();
        markCalls();
    }

    // The state the fake device really holds, as opposed to the cache in device->state.
    const d3d9::DeviceState& held() const { return device->device->state(); }

    IDirect3DTexture9* makeTexture()
    {
        IDirect3DTexture9* texture = nullptr;
        // A managed 4x4 texture made straight on the back end; each test releases its own.
        EXPECT_EQ(device->device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        return texture;
    }
};

TEST_F(L3DStateCacheTest, CreationLeavesTheDeviceInTheCachedDefaults)
{
    // Creation sends 101 render states, 13 sampler states and 18 stage states for each of the 4
    // units, and a null texture to each unit.
    EXPECT_EQ(system->log.count("SetRenderState"), 101u);
    EXPECT_EQ(system->log.count("SetSamplerState"), 4u * 13u);
    EXPECT_EQ(system->log.count("SetTextureStageState"), 4u * 18u);
    EXPECT_EQ(system->log.count("SetTexture"), 4u);
    EXPECT_EQ(held().renderStates[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(held().renderStates[D3DRS_POINTSIZE_MAX], std::bit_cast<uint32_t>(64.0f));
    EXPECT_EQ(held().renderStates[D3DRS_ZENABLE], static_cast<uint32_t>(D3DZB_TRUE));
    for (uint32_t unit = 0; unit < 4; ++unit) {
        EXPECT_EQ(held().samplerStates[unit][D3DSAMP_MIPMAPLODBIAS], 0xBFC00000u);
        EXPECT_EQ(held().samplerStates[unit][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
        EXPECT_EQ(held().stageStates[unit][D3DTSS_TEXCOORDINDEX], unit);
        EXPECT_EQ(held().stageStates[unit][D3DTSS_COLOROP],
                  static_cast<uint32_t>(unit == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE));
    }
    EXPECT_EQ(held().fvf, L3D_RENDERER_FVF);
    // The six calls before the last: the fixed vertex format and then null for the shaders, stream
    // and indices.
    const std::vector<std::string> tail(system->log.entries().end() - 7, system->log.entries().end() - 1);
    EXPECT_EQ(tail, (std::vector<std::string>{"dev.SetFVF(0x815e)", "dev.SetVertexShader(null)",
                                              "dev.SetSoftwareVertexProcessing(0)", "dev.SetPixelShader(null)",
                                              "dev.SetStreamSource(0,null,0,0)", "dev.SetIndices(null)"}));
    EXPECT_EQ(system->log.entries().back(), "dev.GetCreationParameters()");
}

TEST_F(L3DStateCacheTest, EveryDefinedRenderStateButTwoIsCached)
{
    for (uint32_t state = 0; state < 300; ++state) {
        SCOPED_TRACE(state);
        // Each state below 300 is tried: defined states are cached except D3DRS_POINTSIZE and
        // D3DRS_DEBUGMONITORTOKEN; undefined states inside the table use the message ending in 2,
        // and those past the table use the plain one.
        const bool defined = state < L3D_RENDERSTATE_COUNT && d3d9::isRenderState(state);
        if (defined && state != D3DRS_POINTSIZE && state != D3DRS_DEBUGMONITORTOKEN) {
            // Setting each state to its own default queues nothing, so the flush below sends no
            // call.
            device->SetStateRender(state, device->state.render[state].defaultValue);
        } else {
            EXPECT_EQ(fatalText([&] { device->SetStateRender(state, 0); }),
                      state < L3D_RENDERSTATE_COUNT ? "[L3DDevice::SetStateRender] サポート外のレンダーステート2"
                                                    : "[L3DDevice::SetStateRender] サポート外のレンダーステート");
        }
    }
    device->FlushState();
    EXPECT_TRUE(callsSinceMark().empty());
}

TEST_F(L3DStateCacheTest, BadUnitsAndStatesAreFatal)
{
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // Out-of-range units (4, -1, -2) and states have one message; states inside the range that the
    // unit does not define have the message ending in 2.
    const Case cases[] = {
        {[&] { device->SetStateSampler(4, D3DSAMP_MAGFILTER, 0); }, "[L3DDevice::SetStateSampler] サポート外のテクスチャ番号"},
        {[&] { device->SetStateSampler(uint32_t(-1), D3DSAMP_MAGFILTER, 0); },
         "[L3DDevice::SetStateSampler] サポート外のテクスチャ番号"},
        {[&] { device->SetStateSampler(0, 14, 0); }, "[L3DDevice::SetStateSampler] サポート外のサンプラーステート"},
        {[&] { device->SetStateSampler(3, 0, 0); }, "[L3DDevice::SetStateSampler] サポート外のサンプラーステート2"},
        {[&] { device->SetStateTexStage(4, D3DTSS_COLOROP, 0); },
         "[L3DDevice::SetStateTexStage] サポート外のテクスチャ番号"},
        {[&] { device->SetStateTexStage(0, 33, 0); },
         "[L3DDevice::SetStateTexStage] サポート外のテクスチャステージステート"},
        {[&] { device->SetStateTexStage(1, 12, 0); },
         "[L3DDevice::SetStateTexStage] サポート外のテクスチャステージステート2"},
        {[&] { device->SetStateTexStage(2, 0, 0); },
         "[L3DDevice::SetStateTexStage] サポート外のテクスチャステージステート2"},
        {[&] { device->SetStateTexture(4, nullptr); }, "[L3DDevice::SetStateTexture] 不正なテクスチャ番号"},
        {[&] { device->SetStateTexture(uint32_t(-2), nullptr); }, "[L3DDevice::SetStateTexture] 不正なテクスチャ番号"},
    };
    // A rejected call leaves nothing queued, so the flush afterwards sends nothing.
    for (const Case& c : cases) EXPECT_EQ(fatalText(c.call), c.message);
    device->FlushState();
    EXPECT_TRUE(callsSinceMark().empty());
}

TEST_F(L3DStateCacheTest, NothingIsSentTwiceOrAfterGoingBackToTheAppliedValue)
{
    // Setting a value twice queues it once, and setting the applied value again after the flush
    // sends nothing.
    device->SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
    device->SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
    device->FlushState();
    device->SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
    // Sampler and stage values that return to their applied value before the flush are dropped, so
    // only the render state 27 call is sent.
    device->SetStateSampler(2, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetStateSampler(2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetStateTexStage(1, D3DTSS_ALPHAOP, D3DTOP_ADD);
    device->SetStateTexStage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->FlushState();
    device->FlushState();
    EXPECT_EQ(callsSinceMark(), (std::vector<std::string>{"dev.SetRenderState(27,1)"}));
    // After the flush every dirty list is empty.
    EXPECT_EQ(device->state.renderDirty, nullptr);
    EXPECT_EQ(device->state.samplerDirty, nullptr);
    EXPECT_EQ(device->state.stageDirty, nullptr);
}

TEST_F(L3DStateCacheTest, BackToTheDefaultLeavesTheChangedList)
{
    device->SetStateRender(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetStateRender(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // The changed list has its newest entry at the head.
    ASSERT_EQ(device->state.renderChanged, &device->state.render[D3DRS_ZFUNC]);
    device->SetStateRender(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // Going back to the default takes the entry off the changed list and clears every flag but
    // L3D_STATE_SUPPORTED.
    EXPECT_EQ(device->state.renderChanged, &device->state.render[D3DRS_CULLMODE]);
    EXPECT_EQ(device->state.render[D3DRS_ZFUNC].flags, L3D_STATE_SUPPORTED);
    device->SetStateRender(D3DRS_CULLMODE, D3DCULL_CCW);
    // With both states back at their defaults both lists are empty, so a reset and flush send
    // nothing.
    EXPECT_EQ(device->state.renderChanged, nullptr);
    EXPECT_EQ(device->state.renderDirty, nullptr);
    device->ResetState();
    device->FlushState();
    EXPECT_TRUE(callsSinceMark().empty());
}

TEST_F(L3DStateCacheTest, ResetThenFlushSendsExactlyTheAppliedNonDefaults)
{
    IDirect3DTexture9* texture = makeTexture();
    // One value of each kind is sent, then reset: 28 and 34 back to 0, sampler 1 state 1 back to
    // 3, stage 0 state 1 back to 4, unit 3 to null.
    device->SetStateRender(D3DRS_FOGENABLE, 1);
    device->SetStateRender(D3DRS_FOGCOLOR, 0x00FF8000);
    device->SetStateSampler(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetStateTexStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetStateTexture(3, texture);
    device->FlushState();
    // Wanted but never sent: going back needs nothing.
    device->SetStateRender(D3DRS_ALPHATESTENABLE, 1);
    device->SetStateSampler(0, D3DSAMP_BORDERCOLOR, 0xFF);
    markCalls();

    // The reset walks the changed list from its newest entry and each entry
    // joins the dirty list at its head, so the flush sends the oldest first.
    device->ResetState();
    device->FlushState();
    // The two states wanted after the flush were never applied, so the reset makes their wanted
    // value equal to the applied default and sends nothing for them.
    EXPECT_EQ(callsSinceMark(), (std::vector<std::string>{"dev.SetRenderState(28,0)", "dev.SetRenderState(34,0)",
                                                          "dev.SetSamplerState(1,1,3)", "dev.SetTextureStageState(0,1,4)",
                                                          "dev.SetTexture(3,null)"}));
    EXPECT_EQ(device->state.renderChanged, nullptr);
    EXPECT_EQ(device->state.samplerChanged, nullptr);
    EXPECT_EQ(device->state.stageChanged, nullptr);
    EXPECT_EQ(device->state.textureBound, nullptr);
    // The texture unit really holds null after the reset and flush.
    EXPECT_EQ(held().textures[3], nullptr);
    texture->Release();
}

TEST_F(L3DStateCacheTest, FlushSendsNewestFirstGroupByGroupThenTheVertexFormat)
{
    IDirect3DTexture9* texture = makeTexture();
    markCalls();
    // Queued in mixed order to show that the flush sends render states, then samplers, then
    // stages, then textures, newest first in each.
    device->SetStateTexture(2, texture);
    device->SetStateTexStage(3, D3DTSS_TEXCOORDINDEX, 0);
    device->SetStateSampler(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetStateRender(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetStateSampler(3, D3DSAMP_MAXANISOTROPY, 4);
    device->SetStateRender(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetStateTexture(0, texture);
    device->SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
    // Going back to the applied value unlinks from the middle of the list.
    device->SetStateRender(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->state.wantedFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    device->FlushState();
    // D3DRS_DESTBLEND went back to the value it already had, so it is missing between 27 and 19;
    // textures go to unit 0 and then 2.
    EXPECT_EQ(callsSinceMark(),
              (std::vector<std::string>{"dev.SetRenderState(27,1)", "dev.SetRenderState(19,5)",
                                        "dev.SetSamplerState(3,10,4)", "dev.SetSamplerState(0,7,0)",
                                        "dev.SetTextureStageState(3,11,0)", "dev.SetTexture(0,#1)",
                                        "dev.SetTexture(2,#1)", "dev.SetFVF(0x42)"}));
    markCalls();
    device->ResetState();
    // ResetState also wants the renderer's vertex format again, and the next flush sends it last.
    EXPECT_EQ(device->state.wantedFvf, L3D_RENDERER_FVF);
    device->FlushState();
    EXPECT_EQ(callsSinceMark().back(), "dev.SetFVF(0x815e)");
    EXPECT_EQ(held().fvf, L3D_RENDERER_FVF);
    texture->Release();
}

TEST_F(L3DStateCacheTest, DefaultsAppliedAgainForgetWhatWasWanted)
{
    // Lighting and the sampler bias are sent; the ZENABLE change is only wanted.
    device->SetStateRender(D3DRS_LIGHTING, 1);
    device->SetStateSampler(0, D3DSAMP_MIPMAPLODBIAS, 0);
    device->FlushState();
    device->SetStateRender(D3DRS_ZENABLE, D3DZB_FALSE);
    ASSERT_EQ(held().renderStates[D3DRS_LIGHTING], 1u);
    // _ApplyDefaultState sends the defaults straight to the device, so held() changes without a
    // flush.
    device->_ApplyDefaultState();
    EXPECT_EQ(held().renderStates[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(held().samplerStates[0][D3DSAMP_MIPMAPLODBIAS], 0xBFC00000u);
    // After it, every entry has wanted equal to applied and no flag but L3D_STATE_SUPPORTED, so
    // the unsent ZENABLE change is dropped.
    for (const L3D_DEVICE_RENDERSTATE& entry : device->state.render) {
        EXPECT_EQ(entry.flags & ~L3D_STATE_SUPPORTED, 0u);
        EXPECT_EQ(entry.wanted, entry.applied);
    }
    EXPECT_EQ(device->state.renderDirty, nullptr);
    EXPECT_EQ(device->state.renderChanged, nullptr);
    markCalls();
    // Nothing is left to send, either before or after a reset.
    device->FlushState();
    device->ResetState();
    device->FlushState();
    EXPECT_TRUE(callsSinceMark().empty());
}

TEST_F(L3DStateCacheTest, ATextureGivenUpIsNeverSent)
{
    // applied is sent to units 0 and 1; pending is only wanted at unit 2.
    IDirect3DTexture9* applied = makeTexture();
    IDirect3DTexture9* pending = makeTexture();
    device->SetStateTexture(0, applied);
    device->SetStateTexture(1, applied);
    device->FlushState();
    device->SetStateTexture(2, pending);
    markCalls();

    // Forgetting a texture that was only wanted leaves no reference in the cache, so this Release
    // returns 0 and unit 2 is never sent.
    device->_ForgetTexture(pending);
    EXPECT_EQ(pending->Release(), 0u);
    device->_ForgetTexture(applied);
    applied->Release();
    device->FlushState();
    // The forgotten applied texture has the units that held it, 1 then 0, cleared to null at the
    // next flush.
    EXPECT_EQ(callsSinceMark(), (std::vector<std::string>{"#2.Release()", "#1.Release()", "dev.SetTexture(1,null)",
                                                          "dev.SetTexture(0,null)"}));
    EXPECT_EQ(device->state.textureBound, nullptr);
    // After the units are cleared no fake texture is left alive.
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 0);
}

TEST_F(L3DStateCacheTest, ATextureRecordLetsGoOfTheCacheWhenDestroyed)
{
    dbtl::rcptr<L3DTexture> record;
    record.Create();
    record->device = device.get();
    record->texture = makeTexture();
    device->textures.AddTail(dbtl::rcptr<L3DTexture>::Unowned(record.Get()));
    device->SetStateTexture(0, record->texture);
    device->FlushState();

    // Destroying the record unlinks it and makes the cache forget its texture, so the next flush
    // unbinds unit 0 and the object dies.
    record.Reset();
    EXPECT_EQ(device->textures.GetCount(), 0u);
    device->FlushState();
    EXPECT_EQ(held().textures[0], nullptr);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 0);
}

} // namespace
