/*
 * Tests how failures the fake system is told to produce reach the caller. system->script queues
 * results for a kind of call, and they are handed out one per call until they run out, after which
 * the call succeeds; createFailures entries refuse device creation by behaviour flag or by mode.
 * The tests also check that a failure leaves nothing behind: no device, no extra live object, no
 * held device reference and no lock. Requests the device can see are impossible (sizes, levels,
 * formats, usages, caps) are refused with an error and make no object.
 */
#include "tests/platform/d3d/fake_device_fixture.h"

namespace {

using d3d9::FakeCall;

TEST_F(FakeDeviceTest, DeviceCreationFailsPerBehaviourFlag)
{
    system->createFailures.push_back({D3DCREATE_MIXED_VERTEXPROCESSING});
    // The entry matches because MIXED is among the flags, even with MULTITHREADED added; the
    // failure comes back as D3DERR_NOTAVAILABLE.
    EXPECT_EQ(createDevice(D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(system->liveDevices, 0);
    ASSERT_EQ(createDevice(D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED), D3D_OK);
    D3DDEVICE_CREATION_PARAMETERS creation{};
    device->GetCreationParameters(&creation);
    // 0x20 for SOFTWARE_VERTEXPROCESSING plus 0x04 for MULTITHREADED: the flags are kept as
    // passed.
    EXPECT_EQ(creation.BehaviorFlags, 0x24u);
}

TEST_F(FakeDeviceTest, DeviceCreationFailsPerMode)
{
    system->createFailures.push_back({0, 0, D3DERR_DEVICELOST});
    // The entry refuses this full-screen 640 x 480 request but not the windowed 64 x 48 one after
    // it.
    EXPECT_EQ(createDevice(D3DCREATE_SOFTWARE_VERTEXPROCESSING, fullScreenParameters(640, 480)), D3DERR_DEVICELOST);
    EXPECT_EQ(createDevice(D3DCREATE_SOFTWARE_VERTEXPROCESSING, windowedParameters(64, 48)), D3D_OK);
}

TEST_F(FakeDeviceTest, ScriptedCreationFailureLeavesNothingBehind)
{
    system->script(FakeCall::CreateDevice, {E_OUTOFMEMORY});
    EXPECT_EQ(createDevice(), E_OUTOFMEMORY);
    // The device's own back buffer cannot be made: no device either.
    system->script(FakeCall::CreateSurface, {D3DERR_OUTOFVIDEOMEMORY});
    EXPECT_EQ(createDevice(), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(system->liveDevices, 0);
    // Neither failed creation leaves a device or any object alive.
    EXPECT_EQ(system->liveObjects(), 0);
}

TEST_F(FakeDeviceTest, TestCooperativeLevelFollowsItsScript)
{
    ASSERT_EQ(createDevice(), D3D_OK);
    // Three results are queued; each call takes the next, and the fourth call finds the queue
    // empty and succeeds.
    system->script(FakeCall::TestCooperativeLevel, {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(FakeDeviceTest, ResetAndPresentFailuresReachTheCaller)
{
    ASSERT_EQ(createDevice(), D3D_OK);
    D3DPRESENT_PARAMETERS params = windowedParameters(100, 50);
    system->script(FakeCall::Reset, {D3DERR_DEVICELOST});
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    // The failed Reset keeps the 64-wide back buffer from createDevice; the next Reset, with the
    // script used up, applies width 100.
    EXPECT_EQ(device->backBuffer()->width(), 64u);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->backBuffer()->width(), 100u);

    system->script(FakeCall::Present, {D3DERR_DEVICELOST});
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Only the successful Present is counted.
    EXPECT_EQ(system->presents, 1u);
}

TEST_F(FakeDeviceTest, LockFailuresReachTheCallerAndLeaveTheResourceUnlocked)
{
    ASSERT_EQ(createDevice(), D3D_OK);
    IDirect3DTexture9* texture = makeTexture();
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    // One queue serves every kind of lock: the texture takes the first result, the vertex buffer
    // the second.
    system->script(FakeCall::Lock, {D3DERR_DRIVERINTERNALERROR, D3DERR_DEVICELOST});

    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_DRIVERINTERNALERROR);
    // The failed lock left the texture unlocked, so unlocking is an error.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_DEVICELOST);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    buffer->Release();
    texture->Release();
}

TEST_F(FakeDeviceTest, ResourceCreationFailuresReachTheCaller)
{
    ASSERT_EQ(createDevice(), D3D_OK);
    system->script(FakeCall::CreateTexture, {D3DERR_OUTOFVIDEOMEMORY});
    system->script(FakeCall::CreateVertexBuffer, {D3DERR_OUTOFVIDEOMEMORY});
    system->script(FakeCall::CreateShader, {D3DERR_INVALIDCALL});
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DVertexShader9* shader = nullptr;
    const auto tokens = d3d9::makeGlslShader(D3DVS_VERSION(2, 0), "void main() {}");
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0x815E, D3DPOOL_MANAGED, &buffer, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->CreateVertexShader(tokens.data(), &shader, tokens.size() * 4), D3DERR_INVALIDCALL);
    // Each failed creation leaves its out-pointer null.
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(shader, nullptr);
    EXPECT_EQ(system->liveObjects(), 2);
    // A failed creation holds no device reference.
    device->AddRef();
    // Release after AddRef returns 1: only the fixture's reference remains, so no failed creation
    // kept one.
    EXPECT_EQ(device->Release(), 1u);
}

TEST_F(FakeDeviceTest, ImpossibleRequestsAreRefusedBeforeTheBackEnd)
{
    ASSERT_EQ(createDevice(), D3D_OK);
    IDirect3DVertexBuffer9* buffer = nullptr;
    // One byte over kMaxBufferBytes is refused as out of video memory rather than as an invalid
    // call.
    EXPECT_EQ(device->CreateVertexBuffer(d3d9::kMaxBufferBytes + 1, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DTexture9* texture = nullptr;
    const struct {
        uint32_t width, height, levels, usage;
        D3DFORMAT format;
        D3DPOOL pool;
    } refused[] = {
        {0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},            // empty
        {8192, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},         // beyond the caps
        {8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},            // more levels than the chain
        {6, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED},                // compressed, not whole blocks
        {8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {8, 8, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED},               // depth texture
        {8, 8, 1, 0, static_cast<D3DFORMAT>(999), D3DPOOL_MANAGED},
    };
    // Every row must fail: an 8 x 8 chain has four levels (8, 4, 2, 1), so five is too many, and 6
    // is not a whole number of 4-pixel DXT1 blocks.
    for (const auto& r : refused) {
        EXPECT_EQ(device->CreateTexture(r.width, r.height, r.levels, r.usage, r.format, r.pool, &texture, nullptr),
                  D3DERR_INVALIDCALL)
            << r.width << "x" << r.height << " format " << r.format;
    }
    // None of the refused textures was made.
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 0);
}

TEST_F(FakeDeviceTest, TextureCapsRestrictSizes)
{
    system->adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
    ASSERT_EQ(createDevice(), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    // 12 is not a power of two, 16 x 8 is not square, and 16 x 16 passes both.
    EXPECT_EQ(device->CreateTexture(12, 12, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(16, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    texture->Release();
}

}  // namespace
