/*
 * Checks the reference counting of a Direct3D 9 device and its objects over the fake backend. It
 * covers what AddRef and Release return, and destruction on the last release, as seen through
 * system->liveObjects and liveDevices. It also covers the references held by bindings, the count a
 * texture shares with its levels, the references objects hold on the device, and which held
 * objects make Reset refuse. SetUp creates the device before each test.
 */
#include "tests/platform/d3d/fake_device_fixture.h"

namespace {

class RefCountTest : public FakeDeviceTest {
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        ASSERT_EQ(createDevice(), D3D_OK);
    }

    // The count of an object without changing it.
    static uint32_t count(d3d9::Object* object)
    {
        // Net change is zero: Release returns the count after dropping the reference AddRef just
        // took, which is the count before the call.
        object->AddRef();
        return object->Release();
    }
};

TEST_F(RefCountTest, AddRefAndReleaseReturnTheNewCountAndTheLastReleaseDestroys)
{
    IDirect3DTexture9* texture = makeTexture();
    // A fresh texture starts at 1, the creator's reference.
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 1);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 0);
}

TEST_F(RefCountTest, BindingsHoldAReferenceUntilUnbound)
{
    IDirect3DTexture9* texture = makeTexture();
    ASSERT_EQ(device->SetTexture(2, texture), D3D_OK);
    EXPECT_EQ(count(texture), 2u);
    // Binding the same texture again takes no second reference.
    ASSERT_EQ(device->SetTexture(2, texture), D3D_OK);
    EXPECT_EQ(count(texture), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 1);
    ASSERT_EQ(device->SetTexture(2, nullptr), D3D_OK);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 0);
}

TEST_F(RefCountTest, EveryKindOfBindingCounts)
{
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    // 560 bytes is ten vertices at the 56-byte stride used below, which is 14 floats each.
    ASSERT_EQ(device->CreateVertexBuffer(560, 0, 0x815E, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(60, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    const auto vs = d3d9::makeGlslShader(D3DVS_VERSION(2, 0), "void main() {}");
    const auto ps = d3d9::makeGlslShader(D3DPS_VERSION(2, 0), "void main() {}");
    ASSERT_EQ(device->CreateVertexShader(vs.data(), &vertexShader, vs.size() * 4), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(ps.data(), &pixelShader, ps.size() * 4), D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END};
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);

    ASSERT_EQ(device->SetStreamSource(0, vertices, 0, 56), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(vertexShader), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(pixelShader), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    // Each object holds its creator's reference and one from its binding. The Release drops the
    // creator's, leaving the binding as the only holder.
    for (d3d9::Object* object : std::initializer_list<d3d9::Object*>{vertices, indices, vertexShader, pixelShader,
                                                                     declaration}) {
        EXPECT_EQ(count(object), 2u) << object->label();
        object->Release();
    }
    EXPECT_EQ(system->liveObjects(), 7);  // five objects, back buffer, depth buffer

    // SetFVF replaces the declaration; the rest stay until unbound.
    ASSERT_EQ(device->SetFVF(0x815E), D3D_OK);
    // The declaration's only reference was its binding, so replacing it destroys the declaration.
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::VertexDeclaration), 0);
    ASSERT_EQ(device->SetVertexShader(nullptr), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(nullptr), D3D_OK);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::VertexShader), 0);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::PixelShader), 0);

    // A user-pointer draw leaves stream 0 and the indices unbound.
    const uint16_t drawIndices[] = {0, 1, 2};
    const float drawVertices[3 * 14] = {};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Three vertices of 56 bytes drawn as one triangle. Unbinding stream 0 and the indices drops
    // the last references to both buffers, leaving the back buffer and depth buffer as the two
    // live objects.
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, drawIndices, D3DFMT_INDEX16, drawVertices,
                                             56),
              D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->state().streams[0].buffer, nullptr);
    EXPECT_EQ(device->state().indices, nullptr);
    EXPECT_EQ(system->liveObjects(), 2);
}

TEST_F(RefCountTest, ALevelSurfaceSharesItsTexturesCount)
{
    IDirect3DTexture9* texture = makeTexture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0);
    IDirect3DSurface9* level = nullptr;
    // Level 3 of an 8 x 8 chain is 1 x 1. The surface adds to the texture's own count, and the
    // texture lives until the surface's release brings that count to 0.
    ASSERT_EQ(texture->GetSurfaceLevel(3, &level), D3D_OK);
    EXPECT_EQ(level->width(), 1u);
    EXPECT_EQ(count(texture), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 1);
    EXPECT_EQ(level->Release(), 0u);
    EXPECT_EQ(system->liveObjects(d3d9::ObjectKind::Texture), 0);
}

TEST_F(RefCountTest, ObjectsHoldTheirDeviceAndTheDeviceHoldsItsDirect3D)
{
    // The fixture holds one reference to Direct3D and the device holds the other.
    EXPECT_EQ(count(d3d), 2u);
    EXPECT_EQ(count(device), 1u);
    IDirect3DTexture9* texture = makeTexture();
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    // The texture and back buffer each hold one device reference on top of the application's.
    EXPECT_EQ(count(device), 3u);
    // The application's last release of the device leaves it alive for its
    // objects, as Direct3D does.
    EXPECT_EQ(device->Release(), 2u);
    EXPECT_EQ(system->liveDevices, 1);
    EXPECT_EQ(backBuffer->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(system->liveDevices, 0);
    // Only the fixture's reference to Direct3D is left once the device is destroyed.
    EXPECT_EQ(count(d3d), 1u);
    // The device's last reference is gone, so the pointer is cleared rather than released again.
    device = nullptr;
}

TEST_F(RefCountTest, ResetIsRefusedWhileDefaultPoolObjectsOrOwnSurfacesAreHeld)
{
    D3DPRESENT_PARAMETERS params = windowedParameters(32, 32);
    // A default-pool texture; it stays alive after the Release only through its binding to stage
    // 0.
    IDirect3DTexture9* target = makeTexture(16, 16, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_EQ(device->SetTexture(0, target), D3D_OK);
    target->Release();
    // Still alive through its binding.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    // Unbinding drops its last reference, destroying it.
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);

    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    backBuffer->Release();

    IDirect3DTexture9* managed = makeTexture();
    ASSERT_EQ(device->SetTexture(1, managed), D3D_OK);
    // A managed texture does not block Reset.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    // Reset drops every binding; the managed texture lives on in its owner.
    EXPECT_EQ(device->state().textures[1], nullptr);
    EXPECT_EQ(count(managed), 1u);
    // The back buffer now has the 32 x 32 size from the reset parameters.
    EXPECT_EQ(device->backBuffer()->width(), 32u);
    managed->Release();
}

}  // namespace
