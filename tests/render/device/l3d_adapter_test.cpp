/*
 * Checks how the l3d layer picks Direct3D adapters and manages its Direct3D object. l3dInit asks
 * each adapter for its caps and then its identity, keeps the adapters that pass, and records each
 * one's original ordinal. It takes its own reference to a given object, or makes one through the
 * driver factory when given null, and l3dTerm clears the table and the object. A missing Direct3D,
 * or no usable adapter, makes l3dInit fatal.
 */
#include <functional>

#include "platform/d3d/entry.h"
#include "tests/render/device/l3d_fake_fixture.h"

namespace {

using L3DAdapterTest = L3DFakeTest;

TEST_F(L3DAdapterTest, ARejectedAdapterBetweenTwoGoodOnesLeavesTheirOrdinals)
{
    struct Case {
        const char* why;
        std::function<void(d3d9::FakeAdapter&)> spoil;
    };
    // Each case spoils only the middle adapter. Textures 1023 wide or 512 high are already too
    // small, and a failing caps or identifier call rejects the adapter as well.
    const Case cases[] = {
        {"no hardware rasterisation", [](auto& a) { a.caps.DevCaps &= ~D3DDEVCAPS_HWRASTERIZATION; }},
        {"no transformed vertices", [](auto& a) { a.caps.DevCaps &= ~D3DDEVCAPS_DRAWPRIMTLVERTEX; }},
        {"no depth mask", [](auto& a) { a.caps.PrimitiveMiscCaps &= ~D3DPMISCCAPS_MASKZ; }},
        {"no clockwise culling", [](auto& a) { a.caps.PrimitiveMiscCaps &= ~D3DPMISCCAPS_CULLCW; }},
        {"narrow textures", [](auto& a) { a.caps.MaxTextureWidth = 1023; }},
        {"short textures", [](auto& a) { a.caps.MaxTextureHeight = 512; }},
        {"no texture unit", [](auto& a) { a.caps.MaxSimultaneousTextures = 0; }},
        {"no HAL device", [](auto& a) { a.capsResult = D3DERR_NOTAVAILABLE; }},
        {"no identity", [](auto& a) { a.identifierResult = D3DERR_INVALIDCALL; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        system->adapters = {d3d9::FakeAdapter::typical("first"), d3d9::FakeAdapter::typical("spoilt"),
                            d3d9::FakeAdapter::typical("third")};
        c.spoil(system->adapters[1]);
        open();
        const dbtl::rcptr<L3D_ADAPTERTABLE>& table = l3dGetAdapterTable();
        ASSERT_TRUE(table);
        // The table keeps two entries, and the third adapter keeps ordinal 2 rather than being
        // renumbered. l3dGetAdapter indexes the table, so index 2 is out of range and gives null.
        ASSERT_EQ(table->count, 2u);
        EXPECT_EQ(table->adapters[0].caps.AdapterOrdinal, 0u);
        EXPECT_STREQ(table->adapters[0].identifier.Description, "first");
        EXPECT_EQ(table->adapters[1].caps.AdapterOrdinal, 2u);
        EXPECT_STREQ(table->adapters[1].identifier.Description, "third");
        EXPECT_EQ(l3dGetAdapter(1), &table->adapters[1]);
        EXPECT_EQ(l3dGetAdapter(2), nullptr);
        l3dTerm();
    }
    EXPECT_FALSE(l3dGetAdapterTable());
    EXPECT_EQ(l3dGetDirect3D(), nullptr);
}

TEST_F(L3DAdapterTest, TheFilterAsksEachAdapterForItsCapsThenItsIdentity)
{
    // Adapter 0 fails on texture width after its caps call, so only adapter 1 is asked for its
    // identity.
    system->adapters.push_back(d3d9::FakeAdapter::typical());
    system->adapters[0].caps.MaxTextureWidth = 256;
    open();
    // The layer takes its own reference; the last entry is the test's release.
    EXPECT_EQ(system->log.entries(),
              (std::vector<std::string>{"d3d.AddRef()", "d3d.GetAdapterCount()", "d3d.GetDeviceCaps(0,1)",
                                        "d3d.GetDeviceCaps(1,1)", "d3d.GetAdapterIdentifier(1,0x0)",
                                        "d3d.Release()"}));
}

TEST_F(L3DAdapterTest, NoUsableAdapterOrNoDirect3DIsFatal)
{
    system->adapters[0].caps.MaxSimultaneousTextures = 0;
    // No usable adapter and no adapter at all give the same fatal message. An empty driver factory
    // gives the other message, for a missing Direct3D.
    EXPECT_EQ(fatalText([&] { open(); }), "[l3dInit] 利用可能なDirect3D対応デバイスがありません");
    l3dTerm();
    system->adapters.clear();
    EXPECT_EQ(fatalText([&] { open(); }), "[l3dInit] 利用可能なDirect3D対応デバイスがありません");
    l3dTerm();

    d3d9::setDriverFactory({});
    EXPECT_EQ(fatalText([] { l3dInit(nullptr); }), "[l3dInit] Direct3Dを使用できません");
}

TEST_F(L3DAdapterTest, WithoutAnObjectTheLayerMakesItsOwnAndTermReleasesIt)
{
    // The factory is emptied again right after l3dInit, so only this one call can make an object
    // through it.
    d3d9::setDriverFactory([this] { return d3d9::makeFakeDriver(system); });
    l3dInit(nullptr);
    d3d9::setDriverFactory({});
    ASSERT_NE(l3dGetDirect3D(), nullptr);
    EXPECT_EQ(l3dGetAdapterTable()->count, 1u);
    // The layer holds the only reference: one more and one less leave one.
    EXPECT_EQ(l3dGetDirect3D()->AddRef(), 2u);
    EXPECT_EQ(l3dGetDirect3D()->Release(), 1u);
}

TEST_F(L3DAdapterTest, AGivenObjectIsCountedAndASecondOpeningReleasesTheFirst)
{
    IDirect3D9* first = d3d9::createFakeDirect3D(system);
    // The count of 1 after the test's own release shows the layer added a reference of its own. A
    // second l3dInit switches the layer to the new object and rebuilds the table, which again
    // holds one adapter.
    l3dInit(first);
    EXPECT_EQ(first->Release(), 1u);
    IDirect3D9* second = d3d9::createFakeDirect3D(system);
    l3dInit(second);
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(l3dGetDirect3D(), second);
    EXPECT_EQ(l3dGetAdapterTable()->count, 1u);
}

} // namespace
