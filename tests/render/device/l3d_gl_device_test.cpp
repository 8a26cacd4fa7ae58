#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"
#include "platform/win/client_rect.h"
#include "render/device/l3dadapter.h"
#include "render/device/l3dbuffer.h"
#include "render/device/l3ddevice.h"
#include "render/device/l3dshader.h"
#include "tests/render/device/l3d_test_support.h"

namespace {

// The renderer's vertex, flexible vertex format 0x815E.
struct RendererVertex {
    float x, y, z;
    float weights[4];
    uint8_t bones[4];
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(RendererVertex) == 56);

// Positions are clip coordinates; the colour comes from c1, so a pixel drawn
// without this shader would show the vertices' own colour instead.
constexpr const char* kConstantColour = R"(void main()
{
    oPos = vec4(vPosition.xy, vPosition.z, 1.0);
    oD0 = c[1];
}
)";

constexpr uint32_t kSize = 32;

class L3DGlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        lErrSetMode(L3D_ERRMODE_SHOW);
        d3d9::HeadlessScreenSettings settings;
        settings.clientWidth = kSize;
        settings.clientHeight = kSize;
        screen = std::make_shared<d3d9::HeadlessScreen>(settings);
        win::setClientSizeProvider(screen);
        IDirect3D9* d3d = d3d9::createGlDirect3D(screen);
        ASSERT_NE(d3d, nullptr);
        l3dInit(d3d);
        d3d->Release();
        device.Create(testWindow(), 0, 0, 0, 0,
                      L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_DXT | L3D_CREATE_ALLOW_MIPMAP);
    }

    void TearDown() override
    {
        device.Release();
        l3dTerm();
        win::setClientSizeProvider(nullptr);
    }

    // The back buffer's pixel as 0xRRGGBB.
    uint32_t pixel(uint32_t x, uint32_t y)
    {
        IDirect3DDevice9* d3d = device.device;
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        EXPECT_EQ(d3d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
                  D3D_OK);
        EXPECT_EQ(d3d->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4, 4);
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return value & 0xFFFFFF;
    }

    ErrorCapture capture;
    std::shared_ptr<d3d9::HeadlessScreen> screen;
    L3DDevice device;
};

TEST_F(L3DGlDeviceTest, AWindowedDeviceReportsTheContextsRenderer)
{
    ASSERT_NE(device.device, nullptr);
    EXPECT_EQ(device.windowed, 1);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    const std::string log = capture.LogText();
    EXPECT_NE(log.find(std::string("[L3DDevice::Create] Using a D3D Adapter is ") + renderer + "(OpenGL v"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tCan't use in fullscreen mode.\r\n\tWindow:\r\n\t\tBackbuffer: 32x32x32(X8R8G8B8)\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tVertex Shader: enable\r\n"), std::string::npos) << log;
}

TEST_F(L3DGlDeviceTest, AShaderFromAScrambledMemberDrawsThroughTheCache)
{
    const auto at = [](float x, float y) {
        RendererVertex v{};
        v.x = x;
        v.y = y;
        v.z = 0.5f;
        v.diffuse = 0xFFFF0000;
        return v;
    };
    // The left half of the target.
    const RendererVertex quad[4] = {at(-1.0f, 1.0f), at(0.0f, 1.0f), at(-1.0f, -1.0f), at(0.0f, -1.0f)};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    dbtl::rcptr<L3DVBuffer> vertices;
    dbtl::rcptr<L3DIBuffer> triangles;
    dbtl::rcptr<L3DVShader> shader;
    device.CreateVBuffer(vertices, quad, sizeof quad);
    device.CreateIBuffer(triangles, indices, sizeof indices);
    dbtl::DData member;
    openMemory(member, "constant", vertexShaderMember(kConstantColour));
    device.CreateVShader(shader, member);
    ASSERT_TRUE(shader);

    IDirect3DDevice9* d3d = device.device;
    device.state.vertexShader = shader->shader;
    d3d->SetVertexShader(shader->shader);
    device.state.streamSource = vertices->buffer;
    d3d->SetStreamSource(0, vertices->buffer, 0, sizeof(RendererVertex));
    device.state.indices = triangles->buffer;
    d3d->SetIndices(triangles->buffer);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    d3d->SetVertexShaderConstantF(1, green, 1);
    device.SetStateRender(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetStateTexStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device.SetStateTexStage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device.FlushState();

    ASSERT_EQ(d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0), D3D_OK);
    ASSERT_EQ(d3d->BeginScene(), D3D_OK);
    ASSERT_EQ(d3d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(d3d->EndScene(), D3D_OK);
    EXPECT_EQ(pixel(4, 4), 0x00FF00u);
    EXPECT_EQ(pixel(kSize / 2 - 1, kSize - 1), 0x00FF00u);
    EXPECT_EQ(pixel(kSize / 2, 4), 0x000080u);
    EXPECT_EQ(pixel(kSize - 1, kSize - 1), 0x000080u);
}

TEST_F(L3DGlDeviceTest, GarbageMembersAreFatalWithTheirName)
{
    const std::string garbage[] = {
        std::string("\x13\x57\x9b\xdf\x02\x46\x8a\xce", 8),
        vertexShaderMember("void main() { this is not a shader }\n"),
    };
    for (const std::string& bytes : garbage) {
        dbtl::DData member;
        openMemory(member, "sys/renderer.csa:broken", bytes);
        dbtl::rcptr<L3DVShader> shader;
        EXPECT_EQ(fatalText([&] { device.CreateVShader(shader, member); }),
                  "[L3DDevice::CreateVShader] 頂点シェーダを作成できませんでした(sys/renderer.csa:broken)");
    }
    EXPECT_EQ(device.vertexShaders.GetCount(), 0u);
}

} // namespace
