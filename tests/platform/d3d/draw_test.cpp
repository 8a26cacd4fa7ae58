/*
 * Tests the fake device's draw path. A valid draw is recorded in system->draws with its indices,
 * vertex bytes, stride, base vertex and a copy of the device state at the draw. A draw outside a
 * scene, with a bad primitive type, no vertex format, a short stride, or indices or vertices
 * reaching past their data is refused with D3DERR_INVALIDCALL and leaves no record. DrawTest
 * creates the device with the 56-byte Vertex format set, and bindBuffers puts the eight vertices
 * and a list of 16-bit indices into managed buffers bound for DrawIndexedPrimitive.
 */
#include <cstring>

#include <gmock/gmock.h>

#include "tests/platform/d3d/fake_device_fixture.h"

namespace {

using ::testing::ElementsAre;

struct Vertex {
    float position[3];
    float rest[11];
};
static_assert(sizeof(Vertex) == 56);

class DrawTest : public FakeDeviceTest {
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        ASSERT_EQ(createDevice(), D3D_OK);
        ASSERT_EQ(device->SetFVF(0x815E), D3D_OK);
        // Each vertex's x is its own index, so the first x in a recorded draw shows which vertex
        // its copy began at.
        for (uint32_t i = 0; i < 8; ++i) vertices[i].position[0] = static_cast<float>(i);
    }

    // Bound buffers hold the device; they must be unbound before it goes.
    void TearDown() override
    {
        // FakeDeviceTest::TearDown expects the device's last Release to return 0, so these
        // bindings must go first.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        FakeDeviceTest::TearDown();
    }

    // A managed vertex buffer holding `vertices` and an index buffer holding
    // `indices`, bound to stream 0 and the indices.
    void bindBuffers(std::initializer_list<uint16_t> indices)
    {
        // sizeof vertices is 8 x 56 = 448 bytes, the size the vertex range checks below measure
        // against.
        ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, 0, 0x815E, D3DPOOL_MANAGED, &vertexBuffer, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(static_cast<uint32_t>(indices.size() * 2), 0, D3DFMT_INDEX16,
                                            D3DPOOL_MANAGED, &indexBuffer, nullptr),
                  D3D_OK);
        void* data = nullptr;
        vertexBuffer->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices, sizeof vertices);
        vertexBuffer->Unlock();
        indexBuffer->Lock(0, 0, &data, 0);
        std::memcpy(data, indices.begin(), indices.size() * 2);
        indexBuffer->Unlock();
        ASSERT_EQ(device->SetStreamSource(0, vertexBuffer, 0, sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(device->SetIndices(indexBuffer), D3D_OK);
        // The bindings keep both buffers alive after these releases; later tests still lock
        // indexBuffer through this pointer.
        vertexBuffer->Release();
        indexBuffer->Release();
    }

    Vertex vertices[8] = {};
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
};

TEST_F(DrawTest, UserPointerDrawsReachTheBackEndWithTheirData)
{
    const uint16_t indices[] = {2, 3, 4, 4, 3, 5};
    const float constant[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    ASSERT_EQ(device->SetVertexShaderConstantF(7, constant, 1), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGENABLE, 1), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Min index 2 and 4 vertices: the back end gets vertices 2..5 (4 x 56 bytes) and the indices
    // unchanged, so the first recorded x is 2.
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 2, 4, 2, indices, D3DFMT_INDEX16, vertices, 56),
              D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(system->draws.size(), 1u);
    const d3d9::FakeDraw& draw = system->draws[0];
    EXPECT_TRUE(draw.userPointers);
    EXPECT_EQ(draw.primitiveCount, 2u);
    EXPECT_THAT(draw.indices, ElementsAre(2, 3, 4, 4, 3, 5));
    ASSERT_EQ(draw.vertices.size(), 4u * 56);
    float firstX = 0.0f;
    std::memcpy(&firstX, draw.vertices.data(), 4);
    EXPECT_EQ(firstX, 2.0f);
    // The state as it was at the draw, not as it is now.
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGENABLE, 0), D3D_OK);
    EXPECT_EQ(draw.state.renderStates[D3DRS_FOGENABLE], 1u);
    EXPECT_EQ(draw.state.vertexShaderConstants[7][3], 4.0f);
    EXPECT_EQ(draw.state.fvf, 0x815Eu);
}

TEST_F(DrawTest, DrawsThatWouldReadOutsideTheirDataAreRefused)
{
    // With 4 vertices from min 0, index 4 is one past the last; `inside` stays within 0..3.
    const uint16_t beyond[] = {0, 1, 4};
    const uint16_t inside[] = {0, 1, 3};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, inside, D3DFMT_INDEX16, vertices, 56),
              D3DERR_INVALIDCALL);  // outside a scene
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, beyond, D3DFMT_INDEX16, vertices, 56),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, inside, D3DFMT_INDEX16, vertices, 40),
              D3DERR_INVALIDCALL);  // stride below the vertex format
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(9), 0, 4, 1, inside, D3DFMT_INDEX16,
                                             vertices, 56),
              D3DERR_INVALIDCALL);
    // With the vertex format cleared, the same otherwise valid draw is refused; the format is
    // restored before the buffer checks.
    ASSERT_EQ(device->SetFVF(0), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, inside, D3DFMT_INDEX16, vertices, 56),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device->SetFVF(0x815E), D3D_OK);

    bindBuffers({0, 1, 2, 5, 6, 7});
    // Indices past the index buffer, vertices past the vertex buffer, an
    // index outside the announced range.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 3, 2), D3DERR_INVALIDCALL);
    // Base 1 moves vertices 0..7 to 1..8, past the eight in the buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 8, 0, 2), D3DERR_INVALIDCALL);
    // Base -1 moves index 0 to vertex -1, before the buffer's start.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 8, 0, 2), D3DERR_INVALIDCALL);
    // Only 7 vertices are announced (0..6), but the indices include 7.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 7, 0, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_TRUE(system->draws.empty());
}

TEST_F(DrawTest, IndicesRewrittenBetweenDrawsAreCheckedAgain)
{
    bindBuffers({0, 1, 2, 5, 6, 7});
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // This draw passes; the rewrite below must be caught by the next draws rather than answered
    // from this check.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(indexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    const uint16_t beyond = 8;
    // Byte 10 is the sixth index (value 7); 8 lies outside the eight vertices 0..7.
    std::memcpy(static_cast<uint8_t*>(data) + 10, &beyond, 2);
    ASSERT_EQ(indexBuffer->Unlock(), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), D3DERR_INVALIDCALL);
    // The same range again, and a range that leaves the index out.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), D3DERR_INVALIDCALL);
    // One triangle reads only indices 0..2, so the rewritten sixth index is not used.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 1), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(system->draws.size(), 2u);
}

TEST_F(DrawTest, AVertexRangeWhoseByteEndPassesTwoToTheSixtyFourIsRefused)
{
    // Vertices base + min .. base + min + count end at 2^33 vertices of 2^31
    // bytes: exactly 2^64 bytes, which must not wrap to an end inside a
    // 448-byte buffer.
    ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, 0, 0x815E, D3DPOOL_MANAGED, &vertexBuffer, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(4, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &indexBuffer, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(indexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    const uint32_t index = 0xFFFFFFFF;
    std::memcpy(data, &index, 4);
    indexBuffer->Unlock();
    ASSERT_EQ(device->SetStreamSource(0, vertexBuffer, 0, 0x80000000u), D3D_OK);
    ASSERT_EQ(device->SetIndices(indexBuffer), D3D_OK);
    vertexBuffer->Release();
    indexBuffer->Release();
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Base 0x7FFFFFFF plus min 0xFFFFFFFF is 0x17FFFFFFE, plus count 0x80000002 is 0x200000000;
    // the one index 0xFFFFFFFF lies in the announced range, so only the byte end can refuse this.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_POINTLIST, 0x7FFFFFFF, 0xFFFFFFFFu, 0x80000002u, 0, 1),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_TRUE(system->draws.empty());
}

TEST_F(DrawTest, BufferDrawsReadTheBoundBuffers)
{
    bindBuffers({0, 1, 2, 5, 6, 7});
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Min 5, 3 vertices, start 3, one triangle: indices 5, 6 and 7 read vertices 5..7 of the
    // eight.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 5, 3, 3, 1), D3D_OK);
    // Base -5 maps indices 5..7 to vertices 0..2; a strip of one triangle still takes three
    // indices.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, -5, 5, 3, 3, 1), D3D_OK);
    // Nothing to draw is not an error.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 0), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(system->draws.size(), 2u);
    EXPECT_FALSE(system->draws[0].userPointers);
    EXPECT_THAT(system->draws[0].indices, ElementsAre(5, 6, 7));
    EXPECT_EQ(system->draws[0].stride, 56u);
    EXPECT_EQ(system->draws[1].baseVertex, -5);
    EXPECT_EQ(system->draws[1].indices.size(), 3u);
    // Buffer draws leave their bindings in place.
    EXPECT_NE(device->state().streams[0].buffer, nullptr);
}

TEST_F(DrawTest, ScenesDoNotNest)
{
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3D_OK);
}

}  // namespace
