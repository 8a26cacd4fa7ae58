/*
 * Tests how L3DDevice makes, fills, lists and releases vertex buffers, index buffers, shaders and
 * texture records on the fake back end. Each test starts with a windowed device and a call mark,
 * so callsSinceMark() shows only that test's back-end calls; fake objects appear in the log as #1,
 * #2 in the order they are made. The device's lists link each record without holding a count, so
 * the test's rcptr is the only owner, and dropping it releases the back-end object and unlinks the
 * record. Device::Release unbinds everything, releases every listed object and clears each
 * record's device pointer, so records that outlive it do nothing when destroyed. Shader members
 * are read through the pack field codec, and any member that does not decode to a vertex shader is
 * fatal and names the member.
 */
#include <cstring>
#include <numeric>
#include <vector>

#include "base/dbtl/rcptr.h"
#include "render/device/l3dbuffer.h"
#include "render/device/l3dshader.h"
#include "render/device/l3dtexture.h"
#include "tests/base/fake_override.h"
#include "tests/render/device/l3d_fake_fixture.h"

namespace {

class L3DResourceTest : public L3DFakeTest {
protected:
    void SetUp() override
    {
        L3DFakeTest::SetUp();
        createWindowed();
        // Marking after creation keeps the device's own setup calls out of each test's call list.
        markCalls();
    }

    static std::vector<uint8_t> bytesOf(const d3d9::Buffer& buffer)
    {
        // Copies the fake buffer's current contents so they can be compared with the bytes
        // written.
        return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.length());
    }
};

// The GLSL source that the fake's shader tokens carry; d3d9::glslSource gets it back from a made
// shader.
constexpr const char* kPassThrough = "void main() { oPos = vec4(vPosition, 1.0); oD0 = vDiffuse; }\n";

TEST_F(L3DResourceTest, BuffersAreMadeManagedWrittenAndListed)
{
    // Two 56-byte vertices, 112 bytes, numbered 1 to 112 so each byte shows where it landed.
    std::vector<uint8_t> vertices(56 * 2);
    std::iota(vertices.begin(), vertices.end(), uint8_t{1});
    const uint16_t indices[4] = {0, 1, 1, 0};
    dbtl::rcptr<L3DVBuffer> vb;
    dbtl::rcptr<L3DIBuffer> ib;
    device->CreateVBuffer(vb, vertices.data(), static_cast<uint32_t>(vertices.size()));
    device->CreateIBuffer(ib, indices, sizeof indices);
    // Each buffer is made in the managed pool (last argument 1), gets priority 0 and is filled
    // with one whole-buffer lock and unlock.
    EXPECT_EQ(callsSinceMark(),
              (std::vector<std::string>{"dev.CreateVertexBuffer(112,0x8,0x815e,1)=#1", "#1.SetPriority(0)",
                                        "#1.Lock(0,0,0x0)", "#1.Unlock()", "dev.CreateIndexBuffer(8,0x8,INDEX16,1)=#2",
                                        "#2.SetPriority(0)", "#2.Lock(0,0,0x0)", "#2.Unlock()"}));
    // A use count of 1 shows that the device list does not hold a reference.
    EXPECT_EQ(vb.UseCount(), 1);
    EXPECT_EQ(vb->device, device.get());
    EXPECT_EQ(vb->kind, L3D_BUFFER_MANAGED);
    EXPECT_EQ(vb->size, 112u);
    EXPECT_EQ(vb->fvf, L3D_RENDERER_FVF);
    EXPECT_EQ(bytesOf(*vb->buffer), vertices);
    EXPECT_EQ(std::memcmp(ib->buffer->data(), indices, sizeof indices), 0);
    EXPECT_EQ(device->vertexBuffers.GetHead().Get(), vb.Get());
    EXPECT_EQ(device->indexBuffers.GetHead().Get(), ib.Get());

    markCalls();
    // Dropping the only reference releases the back-end object and unlinks the record from its
    // list.
    vb.Reset();
    ib.Reset();
    EXPECT_EQ(callsSinceMark(), (std::vector<std::string>{"#1.Release()", "#2.Release()"}));
    EXPECT_EQ(device->vertexBuffers.GetCount(), 0u);
    EXPECT_EQ(device->indexBuffers.GetCount(), 0u);
}

TEST_F(L3DResourceTest, SetDataCopiesAtMostTheBuffersSize)
{
    dbtl::rcptr<L3DVBuffer> vb;
    device->_CreateVBuffer(vb, 8);
    const std::vector<uint8_t> longer = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12};
    // Twelve bytes into an 8-byte buffer: only the first eight are copied and nothing past the end
    // is touched.
    vb->SetData(longer.data(), static_cast<uint32_t>(longer.size()));
    EXPECT_EQ(bytesOf(*vb->buffer), std::vector<uint8_t>(longer.begin(), longer.begin() + 8));
    const uint8_t shorter[3] = {0xAA, 0xBB, 0xCC};
    // A shorter write changes only its first three bytes; the old bytes 6, 5, 4, 3, 2 stay behind
    // them.
    vb->SetData(shorter, sizeof shorter);
    EXPECT_EQ(bytesOf(*vb->buffer), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 6, 5, 4, 3, 2}));
}

TEST_F(L3DResourceTest, AFailedLockCopiesNothingAndWarns)
{
    // Only the first lock fails; the buffer is still made and listed, but its bytes stay zero and
    // no Unlock follows.
    system->script(d3d9::FakeCall::Lock, {D3DERR_INVALIDCALL});
    const uint16_t indices[3] = {1, 2, 3};
    dbtl::rcptr<L3DIBuffer> ib;
    device->CreateIBuffer(ib, indices, sizeof indices);
    EXPECT_EQ(bytesOf(*ib->buffer), std::vector<uint8_t>(6, 0));
    EXPECT_EQ(system->log.count("Unlock"), 0u);
    ASSERT_FALSE(ErrorCapture::boxes().empty());
    EXPECT_EQ(ErrorCapture::boxes().back(), "Code:ZQ: [L3DVBuffer::SetData] バッファをロックできませんでした");

    // A record whose device has gone has nothing to lock.
    device->Release();
    ErrorCapture::boxes().clear();
    // With the device released, SetData does not lock and only adds one warning box.
    ib->SetData(indices, sizeof indices);
    EXPECT_EQ(ErrorCapture::boxes().size(), 1u);
}

TEST_F(L3DResourceTest, BufferCreationFailuresAreFatal)
{
    system->script(d3d9::FakeCall::CreateVertexBuffer, {D3DERR_OUTOFVIDEOMEMORY});
    system->script(d3d9::FakeCall::CreateIndexBuffer, {D3DERR_OUTOFVIDEOMEMORY});
    dbtl::rcptr<L3DVBuffer> vb;
    dbtl::rcptr<L3DIBuffer> ib;
    // A failed creation is fatal; fatalText returns the message, which names the function.
    EXPECT_EQ(fatalText([&] { device->CreateVBuffer(vb, nullptr, 56); }),
              "[L3DDevice::_CreateVBuffer] ビデオメモリが不足しています");
    EXPECT_EQ(fatalText([&] { device->CreateIBuffer(ib, nullptr, 6); }),
              "[L3DDevice::_CreateIBuffer] ビデオメモリが不足しています");
    // After the failure neither rcptr holds a record and neither list gains an entry.
    EXPECT_FALSE(vb);
    EXPECT_FALSE(ib);
    EXPECT_EQ(device->vertexBuffers.GetCount(), 0u);
    EXPECT_EQ(device->indexBuffers.GetCount(), 0u);
}

TEST_F(L3DResourceTest, RecordsThatOutliveTheDeviceTouchNothingWhenDestroyed)
{
    dbtl::rcptr<L3DVBuffer> vb;
    dbtl::rcptr<L3DIBuffer> ib;
    dbtl::rcptr<L3DVShader> shader;
    dbtl::rcptr<L3DTexture> texture;
    device->_CreateVBuffer(vb, 56);
    device->_CreateIBuffer(ib, 6);
    dbtl::DData member;
    openMemory(member, "normal", vertexShaderMember(kPassThrough));
    device->CreateVShader(shader, member);
    texture.Create();
    texture->device = device.get();
    // The texture is made straight on the back end and listed without a count, as in the renderer.
    device->device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture->texture, nullptr);
    device->textures.AddTail(dbtl::rcptr<L3DTexture>::Unowned(texture.Get()));
    // Bound when the device goes, as the renderer leaves its last draw.
    device->SetStateTexture(0, texture->texture);
    device->FlushState();
    device->state.vertexShader = shader->shader;
    device->device->SetVertexShader(shader->shader);
    device->state.streamSource = vb->buffer;
    device->device->SetStreamSource(0, vb->buffer, 0, 56);
    device->state.indices = ib->buffer;
    device->device->SetIndices(ib->buffer);

    markCalls();
    device->Release();
    // Everything is unbound first; then shaders, buffers and textures go
    // before the device, in that order.
    EXPECT_EQ(callsSinceMark(),
              (std::vector<std::string>{"dev.SetTexture(0,null)", "dev.SetVertexShader(null)",
                                        "dev.SetStreamSource(0,null,0,0)", "dev.SetIndices(null)",
                                        "dev.SetVertexDeclaration(null)", "dev.EvictManagedResources()",
                                        "#3.Release()", "#2.Release()", "#1.Release()", "#4.Release()",
                                        "dev.Release()"}));
    EXPECT_EQ(system->liveObjects(), 0);
    EXPECT_EQ(system->liveDevices, 0);
    // Every record that outlived the device has its device pointer cleared, which is how later
    // destruction knows to touch nothing.
    for (auto* record : {static_cast<const void*>(vb->device), static_cast<const void*>(ib->device),
                         static_cast<const void*>(shader->device), static_cast<const void*>(texture->device)}) {
        EXPECT_EQ(record, nullptr);
    }
    // All four lists are empty after the release.
    EXPECT_EQ(device->vertexBuffers.GetCount() + device->indexBuffers.GetCount() +
                  device->vertexShaders.GetCount() + device->textures.GetCount(),
              0u);

    markCalls();
    vb.Reset();
    ib.Reset();
    shader.Reset();
    texture.Reset();
    EXPECT_TRUE(callsSinceMark().empty());
    // The device, gone with its object, is destroyed without a second release.
    device.reset();
    EXPECT_TRUE(callsSinceMark().empty());
}

TEST_F(L3DResourceTest, APixelShaderRecordIsDetachedWithTheDevice)
{
    // The pixel shader record is made by hand, with its tokens sized at four bytes each, to check
    // that Release detaches it too.
    const std::vector<uint32_t> tokens = d3d9::makeGlslShader(D3DPS_VERSION(2, 0), "void main() {}\n");
    dbtl::rcptr<L3DPShader> shader;
    shader.Create();
    shader->device = device.get();
    ASSERT_EQ(device->device->CreatePixelShader(tokens.data(), &shader->shader, tokens.size() * 4), D3D_OK);
    device->pixelShaders.AddTail(dbtl::rcptr<L3DPShader>::Unowned(shader.Get()));
    device->Release();
    // Release clears the record's shader pointer as well as unlinking it.
    EXPECT_EQ(shader->shader, nullptr);
    EXPECT_EQ(device->pixelShaders.GetCount(), 0u);
    EXPECT_EQ(system->liveObjects(), 0);
}

TEST_F(L3DResourceTest, AVertexShaderIsReadThroughTheFieldCodec)
{
    const std::string stored = vertexShaderMember(kPassThrough);
    dbtl::DData member;
    openMemory(member, "sys/renderer.csa:normal", stored);
    // The stream's position does not matter: the whole member is read.
    char skip[8];
    // Reads eight bytes first, so the member is not at its start when CreateVShader gets it.
    member.Read(sizeof skip, skip);
    dbtl::rcptr<L3DVShader> shader;
    device->CreateVShader(shader, member);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader.UseCount(), 1);
    EXPECT_EQ(shader->device, device.get());
    EXPECT_EQ(device->vertexShaders.GetHead().Get(), shader.Get());
    // The byte count passed to CreateVertexShader equals the stored member size.
    EXPECT_EQ(callsSinceMark(), (std::vector<std::string>{"dev.CreateVertexShader(ptr," +
                                                          std::to_string(stored.size()) + ")=#1"}));
    // Decoded tokens are as long as the stored member, four bytes each, and carry the original
    // source.
    EXPECT_EQ(shader->shader->tokens().size() * 4, stored.size());
    EXPECT_EQ(d3d9::glslSource(shader->shader->tokens()), kPassThrough);
}

TEST_F(L3DResourceTest, MembersThatAreNoShaderAreFatalWithTheirName)
{
    const std::string valid = vertexShaderMember(kPassThrough);
    // A version token followed by a zero token, with no end token, written through the field
    // writer.
    tools::PackFieldWriter noEnd;
    noEnd.U32(D3DVS_VERSION(2, 0));
    noEnd.U32(0x00000000);
    struct Case {
        const char* why;
        std::string bytes;
        bool reachesTheDevice;
    };
    // The first three cases fail before the device is called: no bytes, a length not a multiple of
    // four, or more than 1 << 20 bytes. The other three reach CreateVertexShader and fail there.
    const Case cases[] = {
        {"empty", "", false},
        {"not whole tokens", valid.substr(0, valid.size() - 2), false},
        {"above a mebibyte", std::string((1 << 20) + 4, '\0'), false},
        {"no end token", noEnd.Bytes(), true},
        {"not descrambled", std::string(reinterpret_cast<const char*>(
                                            d3d9::makeGlslShader(D3DVS_VERSION(2, 0), kPassThrough).data()),
                                        valid.size()),
         true},
        {"a pixel shader", [] {
             // Pixel-shader tokens written through the field writer decode cleanly but are not a
             // vertex shader.
             const std::vector<uint32_t> tokens = d3d9::makeGlslShader(D3DPS_VERSION(2, 0), "void main() {}\n");
             tools::PackFieldWriter writer;
             writer.Data(std::string_view(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4));
             return writer.Bytes();
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The log is cleared for each case so the CreateVertexShader count belongs to that case
        // alone.
        system->log.clear();
        dbtl::DData member;
        openMemory(member, "shader/broken", c.bytes);
        dbtl::rcptr<L3DVShader> shader;
        EXPECT_EQ(fatalText([&] { device->CreateVShader(shader, member); }),
                  "[L3DDevice::CreateVShader] 頂点シェーダを作成できませんでした(shader/broken)");
        // In every case the failure is fatal with the member's name in the message, and no record
        // is left.
        EXPECT_EQ(system->log.count("CreateVertexShader"), c.reachesTheDevice ? 1u : 0u);
        EXPECT_FALSE(shader);
    }
    EXPECT_EQ(device->vertexShaders.GetCount(), 0u);
}

TEST_F(L3DResourceTest, AMemberThatCannotBePositionedIsFatal)
{
    dbtl::rcptr<FakeOverride> backend;
    backend.Create();
    backend->bytes = vertexShaderMember(kPassThrough);
    // refuseSeeksFrom = 0 makes every seek on this override fail, so the seek that CreateVShader
    // makes is fatal and the message names the file.
    backend->refuseSeeksFrom = 0;
    dbtl::DData member;
    ASSERT_TRUE(member.OpenOverride("shader/unseekable", backend));
    dbtl::rcptr<L3DVShader> shader;
    EXPECT_EQ(fatalText([&] { device->CreateVShader(shader, member); }),
              "ファイル \"shader/unseekable\" の位置を設定できませんでした。");
}

} // namespace
