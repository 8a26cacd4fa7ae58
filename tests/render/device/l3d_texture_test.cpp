/*
 * Drives L3DDevice texture creation against the fake Direct3D 9 layer of L3DFakePackTest: plain
 * and alpha textures, DXTn textures read from a stream, textures loaded from the fake pack through
 * texture data files or images, locking, and release. Each test makes the device with
 * createWindowed and then inspects the device's fields, the fake's call log (markCalls,
 * callsSinceMark, system->log) and the bytes held by the fake surfaces. system->script makes the
 * next call of a chosen kind fail. Failures are checked by their message text through fatalText,
 * and byte limits through L3DTextureBudget scopes and device->textureTotal.
 */
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>

#include "image/dimg_mipmap_blit.h"
#include "image/dimg_stretch_blit.h"
#include "image/dbtl/dimage_holder.h"
#include "platform/d3d/format_info.h"
#include "render/device/l3dtexture.h"
#include "render/device/l3dtexture_budget.h"
#include "render/device/l3dtexture_data.h"
#include "tests/render/device/l3d_pack_fixture.h"
#include "tests/render/device/l3d_texture_support.h"
#include "tools/dmf/dmf_writer.h"

namespace {

// kDxtFlags allows compressed textures but not mipmaps, and kRawFlags the reverse. The DXT tests
// below show that, with kDxtFlags, a request for mipmaps still gives one level.
constexpr uint32_t kDxtFlags = L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_DXT;
constexpr uint32_t kRawFlags = L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_MIPMAP;

class L3DTextureTest : public L3DFakePackTest {
protected:
    // CreateTexturePack looks under res/, so put("tex.dgt", ...) followed by a load of "tex" finds
    // res/tex.dgt.
    void put(const std::string& name, const std::string& bytes) { pack->files["res/" + name] = bytes; }

    // The bytes of a level of a texture as the layer holds them.
    static std::string levelBytes(IDirect3DTexture9* texture, uint32_t level)
    {
        IDirect3DSurface9* surface = texture->level(level);
        // Spans the surface's whole layout byte count, so comparing it against source bytes checks
        // exactly what the level was given.
        return std::string(reinterpret_cast<const char*>(surface->bits()), surface->layout().bytes);
    }

    // Pixel (x, y) of a level of a 32-bit texture, as B, G, R, A.
    static std::array<uint8_t, 4> texel(IDirect3DTexture9* texture, uint32_t level, uint32_t x, uint32_t y)
    {
        IDirect3DSurface9* surface = texture->level(level);
        // The row starts at y times the pitch, with 4 bytes per pixel after that; y is widened to
        // size_t before the multiply.
        const uint8_t* at = surface->bits() + size_t{y} * surface->layout().pitch + x * 4;
        return {at[0], at[1], at[2], at[3]};
    }
};

TEST_F(L3DTextureTest, NamesClashWithoutRegardToCaseButEmptyNamesNever)
{
    createWindowed();
    dbtl::rcptr<L3DTexture> floor;
    device->CreateTexture(floor, "Stage/Floor", 16, 16, false, false);
    // The lookup ignores case: the name was stored with capitals and is found with every letter's
    // case flipped.
    EXPECT_EQ(device->_FindTexture("sTAGE/fLOOR").Get(), floor.Get());
    // What the lookup finds counts, as it may be kept.
    EXPECT_EQ(device->_FindTexture("stage/floor").UseCount(), floor.UseCount() + 1);
    EXPECT_FALSE(device->_FindTexture("Stage/Floor2"));
    // Empty and null names are never found, so nameless textures can never clash with one another.
    EXPECT_FALSE(device->_FindTexture(""));
    EXPECT_FALSE(device->_FindTexture(nullptr));

    // The pack does hold a loadable file for this name, so the refusal below can only come from
    // the name clash.
    put("floor.dgt", dgtOf(8, false, pattern));
    dbtl::DData member;
    openMemory(member, "floor", std::string(64, '\0'));
    dbtl::rcptr<L3DTexture> second;
    EXPECT_EQ(fatalText([&] { device->CreateTexture(second, "stage/FLOOR", 8, 8, true, false); }),
              "[L3DDevice::_CreateTexture] テクスチャ\"stage/FLOOR\"はすでに存在しています。");
    EXPECT_EQ(fatalText([&] { device->CreateTextureDXTn(second, "STAGE/floor", member, 8, false, false); }),
              "[L3DDevice::CreateTextureDXTn] テクスチャ\"STAGE/floor\"はすでに存在しています。");
    EXPECT_EQ(fatalText([&] { device->CreateTexturePack(second, "stage/floor", number, "floor", false); }),
              "[L3DDevice::CreateTexturePack] テクスチャ\"stage/floor\"はすでに存在しています。");
    // After all three refusals, second is still null and the device still holds only the first
    // texture.
    EXPECT_FALSE(second);
    EXPECT_EQ(device->textures.GetCount(), 1u);

    dbtl::rcptr<L3DTexture> canvas1;
    dbtl::rcptr<L3DTexture> canvas2;
    // Two nameless canvases of the same size are both made, because empty names never clash.
    device->CreateAlphaTexture(canvas1, 32, 16);
    device->CreateAlphaTexture(canvas2, 32, 16);
    ASSERT_TRUE(canvas1 && canvas2);
    EXPECT_EQ(device->textures.GetCount(), 3u);
    EXPECT_EQ(canvas1->alpha, 1);
    EXPECT_EQ(canvas1->levels, 1u);
}

TEST_F(L3DTextureTest, SizesFollowTheDevicesRulesWithoutOverflow)
{
    createWindowed();
    struct Case {
        uint32_t textureCaps;
        uint32_t limit;
        uint32_t width, height;
        uint32_t adjustedWidth, adjustedHeight;
    };
    constexpr uint32_t kPow2 = D3DPTEXTURECAPS_POW2;
    constexpr uint32_t kSquare = D3DPTEXTURECAPS_SQUAREONLY;
    // No caps leave the size as given. POW2 rounds each side up (300 to 512, 200 to 256).
    // SQUAREONLY takes the larger side for both. The fifth case is clamped to the 4096 limit
    // instead of overflowing as it rounds up. In the sixth, no power of two above 0xFFFFFFFF fits
    // in 32 bits, so the side stays as it is rather than wrapping to 0. A side of 0 becomes 1.
    const Case cases[] = {
        {0, 4096, 300, 200, 300, 200},
        {kPow2, 4096, 300, 200, 512, 256},
        {kSquare, 4096, 300, 200, 300, 300},
        // 512 x 256, then 512 x 512, then 256 x 256, then 256 x 256.
        {kPow2 | kSquare, 256, 300, 200, 256, 256},
        {kPow2, 4096, 0xFFFFFFFFu, 0x80000001u, 4096, 4096},
        {kPow2 | kSquare, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {kPow2, 4096, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        device->caps.TextureCaps = c.textureCaps;
        device->caps.MaxTextureWidth = device->caps.MaxTextureHeight = c.limit;
        uint32_t width = c.width;
        uint32_t height = c.height;
        device->_AdjustTextureSize(width, height);
        EXPECT_EQ(width, c.adjustedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.adjustedHeight) << c.width << "x" << c.height;
    }

    device->caps.TextureCaps = kPow2 | kSquare;
    device->caps.MaxTextureWidth = device->caps.MaxTextureHeight = 256;
    markCalls();
    dbtl::rcptr<L3DTexture> texture;
    // The same caps apply on creation: 300 x 200 asks the device for 256 x 256, with one level
    // because no mipmap was requested.
    device->CreateTexture(texture, "wide", 300, 200, false, false);
    EXPECT_EQ(texture->width, 256u);
    EXPECT_EQ(texture->height, 256u);
    EXPECT_EQ(system->log.calls("CreateTexture"),
              (std::vector<std::string>{"dev.CreateTexture(256,256,1,0x0,X8R8G8B8,1)=#1"}));
}

TEST_F(L3DTextureTest, TexturesAreManagedInTheFormatOfTheirKindAndListedUncounted)
{
    createWindowed();
    markCalls();
    dbtl::rcptr<L3DTexture> colour;
    dbtl::rcptr<L3DTexture> alpha;
    device->CreateTexture(colour, "colour", 16, 8, false, true);
    device->CreateTexture(alpha, "alpha", 16, 8, true, false);
    // A mipmapped request passes 0 levels (the full chain) and a plain one passes 1. Each texture
    // gets priority 0 and then reads back its level count; colour textures use X8R8G8B8 and alpha
    // ones A8R8G8B8.
    EXPECT_EQ(callsSinceMark(),
              (std::vector<std::string>{"dev.CreateTexture(16,8,0,0x0,X8R8G8B8,1)=#1", "#1.SetPriority(0)",
                                        "#1.GetLevelCount()", "dev.CreateTexture(16,8,1,0x0,A8R8G8B8,1)=#2",
                                        "#2.SetPriority(0)", "#2.GetLevelCount()"}));
    // The device's list holds no counted reference: the caller's pointer is the only one. The fake
    // reports 5 levels for 16 x 8 (16, 8, 4, 2, 1).
    EXPECT_EQ(colour.UseCount(), 1);
    EXPECT_EQ(colour->levels, 5u);
    EXPECT_EQ(colour->kind, device->colorTextureKind);
    EXPECT_EQ(colour->type, L3D_TEXTURE_MANAGED);
    EXPECT_EQ(alpha->kind, device->alphaTextureKind);
    EXPECT_EQ(alpha->alpha, 1);
    EXPECT_STREQ(alpha->name, "alpha");

    system->script(d3d9::FakeCall::CreateTexture, {D3DERR_OUTOFVIDEOMEMORY});
    dbtl::rcptr<L3DTexture> failed;
    // The message gives the size and the requested flags, and the failed texture is not added to
    // the device's list.
    EXPECT_EQ(fatalText([&] { device->CreateTexture(failed, "failed", 16, 8, true, true); }),
              "[L3DDevice::CreateTexture] テクスチャが作成できません。(16x8)(alpha: true)(mip: true)(pri: 0)");
    EXPECT_EQ(device->textures.GetCount(), 2u);

    const std::string longName(300, 'n');
    dbtl::rcptr<L3DTexture> named;
    device->CreateTexture(named, longName.c_str(), 4, 4, false, false);
    // A 300-character name is kept only to its first 263 characters.
    EXPECT_EQ(std::string(named->name), longName.substr(0, 263));
}

TEST_F(L3DTextureTest, WithoutMipmapSupportEveryTextureHasOneLevel)
{
    createWindowed(kDxtFlags);
    dbtl::rcptr<L3DTexture> texture;
    // kDxtFlags lacks ALLOW_MIPMAP, so the mipmap request is dropped; the failure message below
    // reports mip: false for the same reason.
    device->CreateTexture(texture, "t", 16, 16, false, true);
    EXPECT_EQ(texture->levels, 1u);
    system->script(d3d9::FakeCall::CreateTexture, {D3DERR_OUTOFVIDEOMEMORY});
    EXPECT_EQ(fatalText([&] { device->CreateTexture(texture, "u", 16, 16, false, true); }),
              "[L3DDevice::CreateTexture] テクスチャが作成できません。(16x16)(alpha: false)(mip: false)(pri: 0)");
}

TEST_F(L3DTextureTest, DxtLevelsAreReadBlockRowByBlockRow)
{
    createWindowed(kDxtFlags);
    std::string bytes(16384 + 5, '\0');
    // The byte values change with position, so a byte landing in the wrong place would show. The 5
    // extra bytes at the end must never be read.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
    for (const bool alpha : {false, true}) {
        // A 128 x 128 level is 32 x 32 blocks: 8 bytes each in DXT1 gives 8192, and 16 bytes each
        // in DXT3 gives 16384.
        const size_t levelBytes0 = alpha ? 16384 : 8192;
        dbtl::DData member;
        openMemory(member, "res/t.dgt | compress", bytes);
        dbtl::rcptr<L3DTexture> texture;
        device->CreateTextureDXTn(texture, "", member, 128, alpha, true);
        // The stream stops after exactly one level, because mipmaps are off under kDxtFlags.
        EXPECT_EQ(member.Tell(), static_cast<int64_t>(levelBytes0));
        EXPECT_EQ(texture->levels, 1u);
        EXPECT_EQ(texture->type, L3D_TEXTURE_DXT);
        EXPECT_EQ(texture->kind, alpha ? L3D_TEXKIND_DXT3 : L3D_TEXKIND_DXT1);
        EXPECT_EQ(texture->texture->format(), alpha ? D3DFMT_DXT3 : D3DFMT_DXT1);
        EXPECT_EQ(levelBytes(texture->texture, 0), bytes.substr(0, levelBytes0));
    }
}

TEST_F(L3DTextureTest, DxtMipmapsRunDownToFourPixels)
{
    createWindowed();
    const uint32_t sizes[] = {16, 12, 4};
    // 16, 8, 4; 12, 6 (two rows of two blocks); 4.
    const uint32_t levels[] = {3, 2, 1};
    // Side 16: 16 blocks times 8 bytes = 128, plus 32 for side 8 and 8 for side 4. Side 12: 9
    // blocks = 72, plus 32 for side 6; the next side, 3, would fall below four pixels and is not
    // made.
    const size_t bytes[] = {128 + 32 + 8, 72 + 32, 8};
    for (size_t c = 0; c < 3; ++c) {
        std::string data(bytes[c] + 1, '\0');
        // Starts at 1 so that no byte is zero, and the byte after the last level must stay unread.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i + 1);
        dbtl::DData member;
        openMemory(member, "m", data);
        dbtl::rcptr<L3DTexture> texture;
        device->CreateTextureDXTn(texture, "", member, sizes[c], false, true);
        EXPECT_EQ(texture->levels, levels[c]) << sizes[c];
        EXPECT_EQ(member.Tell(), static_cast<int64_t>(bytes[c])) << sizes[c];
        std::string stored;
        for (uint32_t i = 0; i < texture->levels; ++i) stored += levelBytes(texture->texture, i);
        EXPECT_EQ(stored, data.substr(0, bytes[c])) << sizes[c];
    }
}

TEST_F(L3DTextureTest, DxtFailuresAreFatalAndLeaveNothing)
{
    createWindowed();
    dbtl::DData shortMember;
    // 8 x 8 with its mipmap needs 32 + 8 = 40 bytes, so 15 bytes fail as a read error that names
    // the stream.
    openMemory(shortMember, "res/t.dgt | compress", std::string(8 + 7, '\0'));
    dbtl::rcptr<L3DTexture> texture;
    EXPECT_EQ(fatalText([&] { device->CreateTextureDXTn(texture, "t", shortMember, 8, false, true); }),
              "ファイル \"res/t.dgt | compress\" を読み込めませんでした。");
    // The other failures, with all the bytes of 8 x 8 and 4 x 4 there.
    dbtl::DData member;
    openMemory(member, "res/t.dgt | compress", std::string(32 + 8, '\0'));
    // With POW2 set, side 12 is refused with the device's own message; a later device failure
    // gives the same text.
    device->caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    EXPECT_EQ(fatalText([&] { device->CreateTextureDXTn(texture, "t", member, 12, false, true); }),
              "[L3DDevice::CreateTextureDXTn] テクスチャファイル\"res/t.dgt | compress\"を読み込めませんでした。");
    system->script(d3d9::FakeCall::CreateTexture, {D3DERR_OUTOFVIDEOMEMORY});
    EXPECT_EQ(fatalText([&] { device->CreateTextureDXTn(texture, "t", member, 8, false, true); }),
              "[L3DDevice::CreateTextureDXTn] テクスチャファイル\"res/t.dgt | compress\"を読み込めませんでした。");
    // Without the compressed capability the call is refused whatever the stream holds.
    device->capabilities &= ~L3D_DEVCAPS_COMPRESSED;
    EXPECT_EQ(fatalText([&] { device->CreateTextureDXTn(texture, "t", member, 8, false, true); }),
              "[L3DDevice::CreateTextureDXTn] このパソコンは圧縮テクスチャに対応していません。");
    // None of the four failures leaves a texture in the caller's pointer or in the device's list.
    EXPECT_FALSE(texture);
    EXPECT_EQ(device->textures.GetCount(), 0u);
}

// While a budget is open every texture made is charged with the bytes of all
// its levels; one that would take the budget past its limit is refused before
// the device is asked for it, naming its file. A scope inside another charges
// its own budget, and after the last one nothing is charged.
TEST_F(L3DTextureTest, TexturesMadeUnderABudgetAreChargedAndOnePastItIsRefusedBeforeItIsMade)
{
    createWindowed(kDxtFlags | L3D_CREATE_ALLOW_MIPMAP);
    // Used as bytes per pixel, times the pixel count of every level.
    const uint64_t colour = d3d9::findFormat(device->colorTextureFormat)->blockBytes;
    const uint64_t alpha = d3d9::findFormat(device->alphaTextureFormat)->blockBytes;
    // 16 x 16 and its levels to 1 x 1; 16 x 8 alone; DXT1 16, 8 and 4.
    const uint64_t mipmapped = colour * (256 + 64 + 16 + 4 + 1);
    const uint64_t single = alpha * 128;
    const uint64_t blocks = 128 + 32 + 8;
    // One byte short of all three textures. Only a and c are charged here, so d's 168 bytes would
    // pass the limit by exactly 1.
    L3DTextureBudget outer{mipmapped + single + blocks - 1, 0};
    L3DTextureBudget inner{blocks, 0};
    dbtl::rcptr<L3DTexture> a, b, c, d, e;
    {
        const L3DTextureBudgetScope charged(device.get(), outer);
        device->CreateTexture(a, "a", 16, 16, false, true);
        EXPECT_EQ(outer.spent, mipmapped);
        {
            const L3DTextureBudgetScope nested(device.get(), inner);
            dbtl::DData member;
            openMemory(member, "res/b.dgt | compress", std::string(blocks, '\0'));
            // Charged to the inner budget only: outer.spent is still just mipmapped + single when
            // checked below.
            device->CreateTextureDXTn(b, "b", member, 16, false, true);
            EXPECT_EQ(inner.spent, blocks);
        }
        device->CreateTexture(c, "c", 16, 8, true, false);
        EXPECT_EQ(outer.spent, mipmapped + single);

        const size_t made = system->log.count("CreateTexture");
        dbtl::DData member;
        openMemory(member, "res/d.dgt | compress", std::string(blocks, '\0'));
        EXPECT_EQ(fatalText([&] { device->CreateTextureDXTn(d, "d", member, 16, false, true); }),
                  "[L3DDevice::CreateTextureDXTn] テクスチャ\"res/d.dgt | compress\"が作成できません。(16x16)(levels: 3)"
                  "(一つのモデルのテクスチャは" + std::to_string(outer.limit) + "バイトまで)");
        // A 16 x 16 colour texture without mipmaps (colour times 256 bytes) is also past the
        // limit, and is refused with its own name and one level.
        EXPECT_EQ(fatalText([&] { device->CreateTexture(d, "stage/d", 16, 16, false, false); }),
                  "[L3DDevice::CreateTexture] テクスチャ\"stage/d\"が作成できません。(16x16)(levels: 1)"
                  "(一つのモデルのテクスチャは" + std::to_string(outer.limit) + "バイトまで)");
        // No device call was made for either refused texture, and nothing was charged for them.
        EXPECT_EQ(system->log.count("CreateTexture"), made);
        EXPECT_FALSE(d);
        EXPECT_EQ(outer.spent, mipmapped + single);
    }
    // After the outer scope closes, even a 256 x 256 mipmapped texture is charged to no model
    // budget.
    device->CreateTexture(e, "e", 256, 256, false, true);
    EXPECT_EQ(outer.spent, mipmapped + single);
    EXPECT_EQ(device->textureBudget, nullptr);
}

// Every texture the device holds is charged to its one total, whoever asks
// for it and whatever model budget is open: one that would take the total past
// its limit is refused before the device is asked for it, naming its file; a
// released texture gives its bytes back, a reset charges nothing again, and
// the model budget's own refusal comes first when both would be passed.
TEST_F(L3DTextureTest, EveryTextureHeldIsChargedToTheDevicesTotalUntilItIsReleased)
{
    createWindowed(kDxtFlags | L3D_CREATE_ALLOW_MIPMAP);
    // The total's default limit is 512 MiB.
    EXPECT_EQ(device->textureTotal.limit, uint64_t{512} << 20);
    const uint64_t colour = d3d9::findFormat(device->colorTextureFormat)->blockBytes;
    const uint64_t alpha = d3d9::findFormat(device->alphaTextureFormat)->blockBytes;
    // 16 x 16 and its levels to 1 x 1; a 16 x 8 canvas; DXT1 16, 8 and 4.
    const uint64_t mipmapped = colour * (256 + 64 + 16 + 4 + 1);
    const uint64_t canvas = alpha * 128;
    const uint64_t blocks = 128 + 32 + 8;
    // The limit is set to exactly the three textures made below, so the total is full to the byte
    // once they exist.
    device->textureTotal.limit = mipmapped + canvas + blocks;
    // Names the member after the texture, because a refusal message shows the file name.
    const auto dxt = [&](dbtl::rcptr<L3DTexture>& out, const char* name) {
        dbtl::DData member;
        openMemory(member, (std::string("res/") + name + ".dgt | compress").c_str(), std::string(blocks, '\0'));
        device->CreateTextureDXTn(out, name, member, 16, false, true);
    };

    dbtl::rcptr<L3DTexture> model, loose, sprite, refused;
    L3DTextureBudget modelBudget{mipmapped, 0};
    {
        const L3DTextureBudgetScope charged(device.get(), modelBudget);
        // This texture is charged both to the model budget and to the device's total.
        device->CreateTexture(model, "model/a", 16, 16, false, true);
        // Past the model's budget and the total alike: the model's message.
        EXPECT_THAT(fatalText([&] { device->CreateTexture(refused, "model/b", 256, 256, false, true); }),
                    ::testing::HasSubstr("(一つのモデルのテクスチャは" + std::to_string(mipmapped) + "バイトまで)"));
    }
    dxt(loose, "loose");
    device->CreateAlphaTexture(sprite, 16, 8);
    // The total counts the texture made under the model budget and the two made outside any budget
    // alike.
    EXPECT_EQ(device->textureTotal.spent, mipmapped + canvas + blocks);

    const size_t made = system->log.count("CreateTexture");
    EXPECT_EQ(fatalText([&] { dxt(refused, "extra"); }),
              "[L3DDevice::CreateTextureDXTn] テクスチャ\"res/extra.dgt | compress\"が作成できません。(16x16)(levels: 3)"
              "(テクスチャは合わせて" + std::to_string(device->textureTotal.limit) + "バイトまで)");
    // With the total full, even a 1 x 1 texture is refused.
    EXPECT_EQ(fatalText([&] { device->CreateTexture(refused, "stage/extra", 1, 1, false, false); }),
              "[L3DDevice::CreateTexture] テクスチャ\"stage/extra\"が作成できません。(1x1)(levels: 1)"
              "(テクスチャは合わせて" + std::to_string(device->textureTotal.limit) + "バイトまで)");
    EXPECT_EQ(system->log.count("CreateTexture"), made);
    EXPECT_FALSE(refused);
    EXPECT_EQ(device->textureTotal.spent, mipmapped + canvas + blocks);

    // Released, its bytes come back and a texture of its size fits again.
    loose.Release();
    EXPECT_EQ(device->textureTotal.spent, mipmapped + canvas);
    dxt(refused, "extra");
    EXPECT_EQ(device->textureTotal.spent, mipmapped + canvas + blocks);

    // A reset keeps every managed texture: nothing is charged twice.
    system->windowWidth = 800;
    system->windowHeight = 600;
    // Reset(true) keeps the managed textures, and the total is unchanged after it.
    ASSERT_TRUE(device->Reset(true));
    EXPECT_EQ(device->textureTotal.spent, mipmapped + canvas + blocks);

    // The released device holds nothing; the records it let go give nothing
    // back twice when they go.
    device->Release();
    EXPECT_EQ(device->textureTotal.spent, 0u);
    // Records released after the device went down leave the total at 0; it does not fall below.
    model.Release();
    sprite.Release();
    refused.Release();
    EXPECT_EQ(device->textureTotal.spent, 0u);
}

TEST_F(L3DTextureTest, ADxtSideNeedsTheBytesOfEveryLevelBeforeATextureIsMade)
{
    createWindowed();
    // The side limits are raised, so only the byte count decides each case below.
    device->caps.MaxTextureWidth = device->caps.MaxTextureHeight = 16384;
    // Side 8 with its mipmap: 8 x 8 and 4 x 4, in DXT1 or DXT3 blocks.
    for (const auto& [alpha, mip, bytes] : {std::tuple{false, true, 40u}, {true, true, 80u}, {false, false, 32u}}) {
        // Each layout is tried with its full byte count and then with one byte short.
        for (const uint32_t present : {bytes, bytes - 1}) {
            dbtl::DData member;
            openMemory(member, "res/t.dgt | compress", std::string(present, '\0'));
            const size_t made = system->log.count("CreateTexture");
            dbtl::rcptr<L3DTexture> texture;
            if (present == bytes) {
                device->CreateTextureDXTn(texture, "", member, 8, alpha, mip);
                EXPECT_EQ(member.Tell(), static_cast<int64_t>(bytes));
                continue;
            }
            // One byte short is caught before the device is asked, so the log shows no new
            // CreateTexture.
            EXPECT_EQ(fatalText([&] { device->CreateTextureDXTn(texture, "", member, 8, alpha, mip); }),
                      "ファイル \"res/t.dgt | compress\" を読み込めませんでした。")
                << alpha << mip;
            EXPECT_EQ(system->log.count("CreateTexture"), made) << alpha << mip;
        }
    }

    // A file of a few bytes that claims the largest side.
    tools::DmfWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add("spec", std::string("DTCA") + std::string("\0\x40\0\0", 4), error));
    // Four bytes of blocks cannot hold that side's levels, so the load must fail on the read
    // without creating any device texture.
    ASSERT_TRUE(writer.Add("compress", std::string(4, '\0'), error));
    ASSERT_TRUE(writer.Add("raw", "", error));
    std::string file;
    ASSERT_TRUE(writer.Build(file, error));
    put("wall.dgt", file);
    const size_t made = system->log.count("CreateTexture");
    dbtl::rcptr<L3DTexture> texture;
    // A compressed load of "wall" reads the member named "res/wall.dgt | compress", which is the
    // name the read error reports.
    EXPECT_EQ(fatalText([&] { device->CreateTexturePack(texture, "0/wall", number, "wall", true); }),
              "ファイル \"res/wall.dgt | compress\" を読み込めませんでした。");
    EXPECT_EQ(system->log.count("CreateTexture"), made);
    EXPECT_EQ(device->textures.GetCount(), 0u);
}

TEST_F(L3DTextureTest, ImageLevelsAreEachReducedFromTheOneAbove)
{
    createWindowed();
    // POW2 turns the 6 x 6 picture into an 8 x 8 texture with levels 8, 4, 2 and 1.
    device->caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    dbtl::DImage image;
    paint(image, 6, 6, pattern);
    dbtl::rcptr<L3DTexture> texture;
    device->_CreateTextureFromImage(texture, "", image, true, true);
    ASSERT_EQ(texture->levels, 4u);

    // What the image library makes of the same steps.
    dbtl::DImage expected[4];
    ASSERT_TRUE(expected[0].Create(8, 8, DIMG_BGRA8888));
    DimgStretchBlit(expected[0], 8, 8, image, 6, 6);
    for (uint32_t i = 1; i < 4; ++i) {
        ASSERT_TRUE(expected[i].Create(8 >> i, 8 >> i, DIMG_BGRA8888));
        // Each level is reduced from the level above it, whose side is 16 >> i, that is, twice
        // this level's side.
        DimgMipmapBlit(expected[i], 8 >> i, 8 >> i, expected[i - 1], 16 >> i, 16 >> i);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        for (uint32_t y = 0; y < (8u >> i); ++y) {
            for (uint32_t x = 0; x < (8u >> i); ++x) {
                const uint8_t* want = expected[i].GetPixelPtr(static_cast<int32_t>(x), static_cast<int32_t>(y));
                const std::array<uint8_t, 4> wanted{want[0], want[1], want[2], want[3]};
                EXPECT_EQ(texel(texture->texture, i, x, y), wanted)
                    << "level " << i << " at " << x << "," << y;
            }
        }
    }
    // One UnlockRect per level, so each level was written once.
    EXPECT_EQ(system->log.count("UnlockRect"), 4u);
}

TEST_F(L3DTextureTest, AnImageWithoutATextureDataFileTakesTheImagePath)
{
    createWindowed();
    const auto green = [](uint32_t x, uint32_t) {
        return std::array<uint8_t, 4>{10, static_cast<uint8_t>(x * 60), 30, 255};
    };
    put("plain.png", pngOf(4, 4, false, pattern));
    put("masked.png", pngOf(4, 4, false, pattern));
    // "_a" names the mask for "masked": its green value, x times 60, becomes the texture's alpha,
    // while the colour comes from masked.png.
    put("masked_a.png", pngOf(4, 4, false, green));
    dbtl::rcptr<L3DTexture> plain;
    dbtl::rcptr<L3DTexture> masked;
    device->CreateTexturePack(plain, "plain", number, "plain", false);
    device->CreateTexturePack(masked, "masked", number, "masked", false);
    EXPECT_EQ(plain->alpha, 0);
    EXPECT_EQ(plain->texture->format(), device->colorTextureFormat);
    EXPECT_EQ(masked->alpha, 1);
    EXPECT_EQ(masked->texture->format(), device->alphaTextureFormat);
    for (uint32_t x = 0; x < 4; ++x) {
        const std::array<uint8_t, 4> rgba = pattern(x, 2);
        // The stored texel is B, G, R of the colour picture followed by the mask's value.
        EXPECT_EQ(texel(masked->texture, 0, x, 2), (std::array<uint8_t, 4>{rgba[2], rgba[1], rgba[0],
                                                                            static_cast<uint8_t>(x * 60)}));
    }
}

// A picture beyond the readers' pixel cap (2048 x 2048) never becomes a
// texture, whether it comes alone or as a texture data file's raw member:
// the load is refused before the device is asked for anything.
TEST_F(L3DTextureTest, APictureBeyondThePixelCapMakesNoTexture)
{
    // One pixel wider than the cap. The same PNG is stored both on its own and as a texture data
    // file's raw member.
    const std::string big = pngOf(2049, 2048, false, [](uint32_t, uint32_t) { return std::array<uint8_t, 4>{}; });
    tools::DmfWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add("spec", std::string("DTCC") + std::string("\x08\0\0\0", 4), error));
    ASSERT_TRUE(writer.Add("compress", std::string(40, '\0'), error));
    ASSERT_TRUE(writer.Add("raw", big, error));
    std::string file;
    ASSERT_TRUE(writer.Build(file, error));
    put("big.png", big);
    put("packed.dgt", file);
    // kRawFlags lacks ALLOW_DXT, so the data file's raw member is what gets read.
    createWindowed(kRawFlags);
    const size_t made = system->log.count("CreateTexture");
    dbtl::rcptr<L3DTexture> texture;
    EXPECT_EQ(fatalText([&] { device->CreateTexturePack(texture, "", number, "big", false); }),
              "[l3dLoadTextureImage] カラー画像(res/big)を読み込めません");
    // Refused through the data file, the message names the file rather than the image.
    EXPECT_EQ(fatalText([&] { device->CreateTexturePack(texture, "", number, "packed", false); }),
              "[L3DDevice::CreateTexturePack] テクスチャファイル\"res/packed.dgt\"の形式が異常。");
    EXPECT_EQ(system->log.count("CreateTexture"), made);
    EXPECT_EQ(device->textures.GetCount(), 0u);
}

TEST_F(L3DTextureTest, TextureDataFilesGiveBlocksOrTheirRawImageByTheDevice)
{
    const std::string file = dgtOf(8, true, pattern);
    put("tex.dgt", file);
    // An all-zero image with the same name; the texel check below would fail if it were read
    // instead of the data file's raw member.
    put("tex.png", pngOf(8, 8, true, [](uint32_t, uint32_t) { return std::array<uint8_t, 4>{}; }));
    createWindowed();
    dbtl::rcptr<L3DTexture> blocks;
    device->CreateTexturePack(blocks, "tex", number, "tex", true);
    EXPECT_EQ(blocks->type, L3D_TEXTURE_DXT);
    EXPECT_EQ(blocks->alpha, 1);
    // Side 8 gives the two levels 8 and 4 from the block member.
    EXPECT_EQ(blocks->levels, 2u);
    dbtl::DData source;
    dbtl::DData compress;
    openMemory(source, "tex.dgt", file);
    uint32_t size = 0;
    bool alpha = false;
    ASSERT_TRUE(l3dGetTextureData(source, compress, size, alpha, true));
    std::string expected(static_cast<size_t>(compress.GetSize()), '\0');
    compress.Read(compress.GetSize(), expected.data());
    // The two levels together hold exactly the bytes of the block member.
    EXPECT_EQ(levelBytes(blocks->texture, 0) + levelBytes(blocks->texture, 1), expected);
    blocks.Reset();
    device.reset();
    // The texture and device go first and then l3dTerm, before a second device is made.
    l3dTerm();

    // Without compressed textures: the raw member, its alpha made upright.
    device = std::make_unique<L3DDevice>();
    createWindowed(kRawFlags);
    dbtl::rcptr<L3DTexture> raw;
    device->CreateTexturePack(raw, "tex", number, "tex", false);
    EXPECT_EQ(raw->type, L3D_TEXTURE_MANAGED);
    EXPECT_EQ(raw->alpha, 1);
    EXPECT_EQ(raw->texture->format(), device->alphaTextureFormat);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const std::array<uint8_t, 4> rgba = pattern(x, y);
            // The raw member's pixels are stored as B, G, R with the alpha they were painted with.
            EXPECT_EQ(texel(raw->texture, 0, x, y), (std::array<uint8_t, 4>{rgba[2], rgba[1], rgba[0], rgba[3]}));
        }
    }
}

TEST_F(L3DTextureTest, TextureDataFilesWithoutTheWantedMemberAreFatal)
{
    const auto container = [](std::vector<std::pair<std::string, std::string>> members) {
        tools::DmfWriter writer;
        std::string error;
        for (const auto& [name, bytes] : members) EXPECT_TRUE(writer.Add(name, bytes, error));
        std::string out;
        EXPECT_TRUE(writer.Build(out, error));
        return out;
    };
    const std::string spec = std::string("DTCC") + std::string("\x08\0\0\0", 4);
    put("nocompress.dgt", container({{"spec", spec}, {"raw", pngOf(8, 8, false, pattern)}}));
    // Default caps ask for blocks, so nocompress fails in l3dGetTextureData. badraw is tried with
    // the compressed capability cleared, so its unreadable raw member fails in CreateTexturePack.
    put("badraw.dgt", container({{"spec", spec}, {"compress", std::string(40, '\0')}, {"raw", "not a picture"}}));
    createWindowed();
    dbtl::rcptr<L3DTexture> texture;
    EXPECT_EQ(fatalText([&] { device->CreateTexturePack(texture, "", number, "nocompress", false); }),
              "[l3dGetTextureData] テクスチャファイル\"res/nocompress.dgt\"の形式が異常。");
    device->capabilities &= ~L3D_DEVCAPS_COMPRESSED;
    EXPECT_EQ(fatalText([&] { device->CreateTexturePack(texture, "", number, "badraw", false); }),
              "[L3DDevice::CreateTexturePack] テクスチャファイル\"res/badraw.dgt\"の形式が異常。");
    EXPECT_EQ(device->textures.GetCount(), 0u);
}

TEST_F(L3DTextureTest, OnlyTexturesOfOneManagedLevelLock)
{
    createWindowed();
    dbtl::rcptr<L3DTexture> canvas;
    device->CreateAlphaTexture(canvas, 16, 8);
    uint32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(canvas->Lock(8, 4, pitch));
    ASSERT_NE(bits, nullptr);
    // The canvas is 16 pixels of 4 bytes, so each row is 64 bytes.
    EXPECT_EQ(pitch, 64u);
    bits[pitch * 3 + 7 * 4] = 0x5A;
    canvas->texture->UnlockRect(0);
    // The byte written through the lock is at row 3, pixel 7, and shows in the level's bits after
    // the unlock.
    EXPECT_EQ(canvas->texture->level(0)->bits()[64 * 3 + 28], 0x5A);

    system->script(d3d9::FakeCall::Lock, {D3DERR_INVALIDCALL});
    EXPECT_EQ(fatalText([&] { canvas->Lock(8, 4, pitch); }), "[L3DTexture::Lock] テクスチャのロックに失敗しました");

    dbtl::rcptr<L3DTexture> mipmapped;
    device->CreateTexture(mipmapped, "", 16, 16, false, true);
    dbtl::DData member;
    openMemory(member, "m", std::string(32, '\0'));
    dbtl::rcptr<L3DTexture> blocks;
    device->CreateTextureDXTn(blocks, "", member, 4, false, false);
    // A mipmapped texture and a one-level DXT texture are both refused, because only managed
    // textures with one level lock.
    for (L3DTexture* texture : {mipmapped.Get(), blocks.Get()})
        EXPECT_EQ(fatalText([&] { texture->Lock(4, 4, pitch); }), "[L3DTexture::Lock] テクスチャをロックできません");
}

TEST_F(L3DTextureTest, ATextureThatOutlivesItsDeviceHoldsNothing)
{
    createWindowed();
    dbtl::rcptr<L3DTexture> texture;
    device->CreateTexture(texture, "kept", 8, 8, false, false);
    device->SetStateTexture(0, texture->texture);
    device->FlushState();
    device->Release();
    // Releasing the device clears the texture's device and texture pointers and empties the list.
    EXPECT_EQ(texture->device, nullptr);
    EXPECT_EQ(texture->texture, nullptr);
    EXPECT_EQ(device->textures.GetCount(), 0u);
    markCalls();
    texture.Reset();
    // Letting go of the texture afterwards makes no call on the fake layer.
    EXPECT_TRUE(callsSinceMark().empty());
}

}  // namespace
