/*
 * Checks the fake system's call log. Each device and resource call becomes one text entry naming
 * the receiver ("d3d", "dev", "#1", "#1/1"), the method and the logged arguments, and a call that
 * creates an object ends in "=" and the new object's name. A failing call's entry ends in "!" and
 * its result in hex. The tests read the log whole, by count and filtered by method name.
 */
#include <gmock/gmock.h>

#include "tests/platform/d3d/fake_device_fixture.h"

namespace {

using ::testing::ElementsAre;

TEST_F(FakeDeviceTest, CallLogKeepsEveryCallInOrderWithResultsAndMadeObjects)
{
    ASSERT_EQ(createDevice(D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED), D3D_OK);
    IDirect3DTexture9* texture = makeTexture(64, 32);
    // Drops the device and texture creation entries, so the expected list starts at the first
    // render state.
    system->log.clear();

    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    const float vertices[4 * 14] = {};
    device->SetRenderState(D3DRS_FOGENABLE, 1);
    device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(3), 0);
    device->SetTexture(0, texture);
    device->SetFVF(0x815E);
    device->BeginScene();
    // Pointer arguments are not logged: only type 4, min 0, 4 vertices, 2 primitives, the index
    // format and stride 56 appear.
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices, 56);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->SetTexture(0, nullptr);
    texture->Release();

    EXPECT_THAT(system->log.entries(),
                ElementsAre("dev.SetRenderState(28,1)", "dev.SetRenderState(3,0)!8876086c", "dev.SetTexture(0,#1)",
                            "dev.SetFVF(0x815e)", "dev.BeginScene()", "dev.DrawIndexedPrimitiveUP(4,0,4,2,INDEX16,56)",
                            "dev.EndScene()", "dev.Present(null,null,null,null)", "dev.SetTexture(0,null)",
                            "#1.Release()"));
    EXPECT_EQ(system->log.count("SetTexture"), 2u);
    EXPECT_THAT(system->log.calls("SetRenderState"),
                ElementsAre("dev.SetRenderState(28,1)", "dev.SetRenderState(3,0)!8876086c"));
}

TEST_F(FakeDeviceTest, CallLogNamesCreationsAndLevels)
{
    ASSERT_EQ(createDevice(), D3D_OK);
    IDirect3DTexture9* texture = makeTexture(16, 16, D3DFMT_DXT1, D3DPOOL_MANAGED, 0);
    IDirect3DSurface9* level = nullptr;
    // Levels 0 asked for the full chain, so the 16 x 16 texture has a level 1, which the log names
    // #1/1.
    texture->GetSurfaceLevel(1, &level);
    D3DLOCKED_RECT locked{};
    const RECT area{4, 0, 8, 4};
    level->LockRect(&locked, &area, 0);
    level->UnlockRect();
    level->Release();
    texture->Release();

    const auto& entries = system->log.entries();
    ASSERT_GE(entries.size(), 6u);
    EXPECT_EQ(entries[0], "d3d.CreateDevice(0,1,0x20,1)=dev");
    EXPECT_THAT(std::vector(entries.end() - 6, entries.end()),
                ElementsAre("dev.CreateTexture(16,16,0,0x0,DXT1,1)=#1", "#1.GetSurfaceLevel(1)",
                            "#1/1.LockRect({4,0,8,4},0x0)", "#1/1.UnlockRect()", "#1/1.Release()", "#1.Release()"));
}

}  // namespace
