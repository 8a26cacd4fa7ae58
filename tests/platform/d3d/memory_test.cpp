/*
 * Exercises the memory side of a Direct3D 9 device over the fake backend from FakeDeviceTest. The
 * tests cover mip level sizes and row pitches, where locked pointers land, when a lock uploads,
 * which lock, buffer-range and Clear arguments are refused, and how GetRenderTargetData copies the
 * back buffer. SetUp creates the device first, and every test releases what it made.
 * system->uploads counts the uploads the backend has seen.
 */
#include <cstring>

#include "tests/platform/d3d/fake_device_fixture.h"

namespace {

class MemoryTest : public FakeDeviceTest {
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        // An assertion failing in SetUp stops the test before its body runs on a missing device.
        ASSERT_EQ(createDevice(), D3D_OK);
    }
};

TEST_F(MemoryTest, LevelsHaveTheirSizesAndPaddedPitches)
{
    // level is the mip index queried, levelWidth and levelHeight its expected size, and pitch its
    // expected bytes a row (a row of 4 x 4 blocks for DXT). With levels 0 a full chain is built: 5
    // x 3 gives 5 x 3, 2 x 1 and 1 x 1, so level 1 is 2 pixels of 4 bytes, pitch 8. For R5G6B5, 3
    // x 9 gives 4 levels down to 1 x 1, where 2 bytes pad to 4.
    struct Case {
        D3DFORMAT format;
        uint32_t width, height, levels;
        uint32_t level, levelWidth, levelHeight;
        int32_t pitch;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 5, 3, 3, 1, 2, 1, 8},
        {D3DFMT_R8G8B8, 5, 3, 3, 0, 5, 3, 16},  // 15 bytes a row, padded to 16
        {D3DFMT_R5G6B5, 3, 9, 4, 3, 1, 1, 4},
        {D3DFMT_DXT1, 16, 8, 5, 0, 16, 8, 32},  // four blocks of 8 bytes a row of blocks
        {D3DFMT_DXT3, 16, 16, 5, 4, 1, 1, 16},  // a 1 x 1 level still takes one block
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = makeTexture(c.width, c.height, c.format, D3DPOOL_MANAGED, 0);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetLevelCount(), c.levels) << c.format;
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(c.level, &level), D3D_OK);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.levelWidth);
        EXPECT_EQ(desc.Height, c.levelHeight);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.pitch) << c.format;
        ASSERT_EQ(level->UnlockRect(), D3D_OK);
        level->Release();
        texture->Release();
    }
}

TEST_F(MemoryTest, WrittenPixelsStayAndSubRectanglesPointIntoThem)
{
    IDirect3DTexture9* texture = makeTexture(4, 4);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t pixel = y << 8 | x;
            // Each pixel holds its own coordinates, y in the second byte and x in the first, so
            // any read tells where it came from.
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &pixel, 4);
        }
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // Unlocking a writable lock uploads the level once.
    EXPECT_EQ(system->uploads, 1u);

    const RECT area{1, 2, 3, 4};
    ASSERT_EQ(texture->LockRect(0, &locked, &area, D3DLOCK_READONLY), D3D_OK);
    uint32_t pixel = 0;
    // The sub-rectangle starts at x 1, y 2, so its first pixel is 2 << 8 | 1 = 0x201. The pitch
    // stays the whole level's, so one row and one pixel on is x 2, y 3, 0x302.
    std::memcpy(&pixel, locked.pBits, 4);
    EXPECT_EQ(pixel, 0x201u);
    std::memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + locked.Pitch + 4, 4);
    EXPECT_EQ(pixel, 0x302u);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // A read-only lock uploads nothing.
    EXPECT_EQ(system->uploads, 1u);
    texture->Release();
}

TEST_F(MemoryTest, LocksFollowDirect3DsRules)
{
    IDirect3DTexture9* managed = makeTexture(8, 8);
    IDirect3DTexture9* compressed = makeTexture(8, 8, D3DFMT_DXT1);
    IDirect3DTexture9* fixedDefault = makeTexture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    IDirect3DTexture9* dynamicDefault = makeTexture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, 1, D3DUSAGE_DYNAMIC);
    D3DLOCKED_RECT locked{};

    // outside ends at x 9 on an 8-wide level, and inverted has right below left.
    const RECT outside{4, 4, 9, 8};
    const RECT inverted{4, 4, 2, 8};
    EXPECT_EQ(managed->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(managed->LockRect(0, &locked, &inverted, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(managed->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    // Unlocking with no lock held is refused, and so is a second lock while one is held.
    EXPECT_EQ(managed->UnlockRect(0), D3DERR_INVALIDCALL);
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(managed->UnlockRect(0), D3D_OK);

    // Compressed levels lock whole blocks.
    const RECT misaligned{2, 0, 8, 4};
    // An 8 x 8 DXT1 level is 2 x 2 blocks of 8 bytes, pitch 16. The block at (4, 4) is block row
    // 1, column 1, so it lies 16 + 8 bytes in. misaligned is refused because its left edge 2 is
    // not on a block boundary.
    const RECT secondBlock{4, 4, 8, 8};
    EXPECT_EQ(compressed->LockRect(0, &locked, &misaligned, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(compressed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const uint8_t* whole = static_cast<uint8_t*>(locked.pBits);
    ASSERT_EQ(compressed->UnlockRect(0), D3D_OK);
    ASSERT_EQ(compressed->LockRect(0, &locked, &secondBlock, 0), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(locked.pBits) - whole, 16 + 8);
    ASSERT_EQ(compressed->UnlockRect(0), D3D_OK);

    // Default-pool textures lock only when dynamic.
    EXPECT_EQ(fixedDefault->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(dynamicDefault->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    ASSERT_EQ(dynamicDefault->UnlockRect(0), D3D_OK);

    for (IDirect3DTexture9* texture : {managed, compressed, fixedDefault, dynamicDefault}) texture->Release();
}

TEST_F(MemoryTest, BufferLocksCoverRangesInsideTheBuffer)
{
    // 12 bytes hold six 16-bit indices.
    IDirect3DIndexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr),
              D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    const uint16_t indices[6] = {5, 4, 3, 2, 1, 0};
    std::memcpy(data, indices, sizeof indices);
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);

    // Bytes 8 to 11 hold the last two indices, 1 and 0, so 2 bytes in is the 0.
    ASSERT_EQ(buffer->Lock(8, 0, &data, D3DLOCK_READONLY), D3D_OK);  // size 0: to the end
    uint16_t last = 0;
    std::memcpy(&last, static_cast<uint8_t*>(data) + 2, 2);
    EXPECT_EQ(last, 0u);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    // These ranges are refused: 8 + 6 ends at 14, past 12; offset 13 starts past the end; and
    // 0xFFFFFFF0 + 0x20 overflows 32 bits, which must not wrap to a small end.
    EXPECT_EQ(buffer->Lock(8, 6, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(13, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(0xFFFFFFF0u, 0x20, &data, 0), D3DERR_INVALIDCALL);
    buffer->Release();
}

TEST_F(MemoryTest, ClearFillsTheViewportAndRenderTargetDataCopiesIt)
{
    const D3DVIEWPORT9 left{0, 0, 32, 48, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&left), D3D_OK);
    // With no rectangles, Clear fills only the viewport: the left 32 x 48 of the 64 x 48 back
    // buffer.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
    const D3DRECT corner{60, 40, 100, 100};
    const D3DVIEWPORT9 whole{0, 0, 64, 48, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
    // The rectangle runs past the buffer and is clipped to x 60 to 63, y 40 to 47.
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);

    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    // A system-memory surface of the same size and format as the back buffer, as
    // GetRenderTargetData requires.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(backBuffer, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, 0), D3D_OK);
    const auto pixel = [&](int x, int y) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return value;
    };
    EXPECT_EQ(pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(pixel(31, 47), 0xFF102030u);
    // Pixels outside both clears read 0.
    EXPECT_EQ(pixel(32, 0), 0u);
    EXPECT_EQ(pixel(59, 47), 0u);
    EXPECT_EQ(pixel(60, 40), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(63, 47), 0xFFFFFFFFu);
    copy->UnlockRect();

    // The back buffer itself cannot be locked; the copy must match it.
    EXPECT_EQ(backBuffer->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    IDirect3DSurface9* wrongSize = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, desc.Format, D3DPOOL_SYSTEMMEM, &wrongSize, nullptr), D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(backBuffer, wrongSize), D3DERR_INVALIDCALL);
    // A mismatched size is refused, and so is the reverse copy into the back buffer.
    EXPECT_EQ(device->GetRenderTargetData(copy, backBuffer), D3DERR_INVALIDCALL);
    wrongSize->Release();
    copy->Release();
    backBuffer->Release();
}

TEST_F(MemoryTest, ClearChecksItsArguments)
{
    const D3DRECT rect{0, 0, 1, 1};
    // Refused in turn: no clear flags, a count of 1 with no rectangles, rectangles with a count of
    // 0, and a depth of 1.5 outside 0 to 1.
    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, &rect, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    // With the depth surface unbound, a depth clear is refused while a target clear still works.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
}

}  // namespace
