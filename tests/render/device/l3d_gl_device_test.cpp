/*
 * Runs the engine's device on headless OpenGL through the GL fixture, which has already created a
 * windowed 32 x 32 device with every flag. One test checks that the report names the context's
 * renderer. Another builds a vertex shader from an in-memory member, draws a quad through the
 * device's state cache and reads back pixels. A third checks that members that are not a shader
 * are fatal and leave no cached shader behind.
 */
#include <epoxy/gl.h>

#include <string>

#include "render/device/l3dbuffer.h"
#include "render/device/l3dshader.h"
#include "tests/render/device/l3d_gl_fixture.h"

namespace {

// Positions are clip coordinates; the colour comes from c1, so a pixel drawn
// without this shader would show the vertices' own colour instead.
constexpr const char* kConstantColour = R"(void main()
{
    oPos = vec4(vPosition.xy, vPosition.z, 1.0);
    oD0 = c[1];
}
)";

constexpr uint32_t kDeviceTargetSize = L3DGlTest::kGlTargetSize;

using L3DGlDeviceTest = L3DGlTest;

TEST_F(L3DGlDeviceTest, AWindowedDeviceReportsTheContextsRenderer)
{
    ASSERT_NE(device.device, nullptr);
    EXPECT_EQ(device.windowed, 1);
    // The renderer string comes from the current GL context, and the report gives it as the
    // adapter description followed by "(OpenGL v".
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    const std::string log = capture.LogText();
    EXPECT_NE(log.find(std::string("[L3DDevice::Create] Using a D3D Adapter is ") + renderer + "(OpenGL v"),
              std::string::npos)
        << log;
    // The back buffer takes the headless screen's 32 x 32 client size.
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
        // Every vertex is red, so green pixels prove the colour came from c1 through the shader.
        v.diffuse = 0xFFFF0000;
        return v;
    };
    // The left half of the target.
    const RendererVertex quad[4] = {at(-1.0f, 1.0f), at(0.0f, 1.0f), at(-1.0f, -1.0f), at(0.0f, -1.0f)};
    // Two triangles sharing the edge from 2 to 1 cover the quad from x = -1 to 0.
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
    // device.state is kept equal to each object bound directly on the device, before FlushState
    // applies the render and stage states.
    device.state.vertexShader = shader->shader;
    d3d->SetVertexShader(shader->shader);
    device.state.streamSource = vertices->buffer;
    d3d->SetStreamSource(0, vertices->buffer, 0, sizeof(RendererVertex));
    device.state.indices = triangles->buffer;
    d3d->SetIndices(triangles->buffer);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    d3d->SetVertexShaderConstantF(1, green, 1);
    device.SetStateRender(D3DRS_CULLMODE, D3DCULL_NONE);
    // SELECTARG2 with the default second argument passes the shader's output colour through stage
    // 0.
    device.SetStateTexStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device.SetStateTexStage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device.FlushState();

    // Clears to 0x000080, so the right half must keep that colour while the left half turns green.
    ASSERT_EQ(d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0), D3D_OK);
    ASSERT_EQ(d3d->BeginScene(), D3D_OK);
    ASSERT_EQ(d3d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(d3d->EndScene(), D3D_OK);
    EXPECT_EQ(pixel(4, 4), 0x00FF00u);
    // Column 15 is the last column of the left half; column 16 is the first of the right.
    EXPECT_EQ(pixel(kDeviceTargetSize / 2 - 1, kDeviceTargetSize - 1), 0x00FF00u);
    EXPECT_EQ(pixel(kDeviceTargetSize / 2, 4), 0x000080u);
    EXPECT_EQ(pixel(kDeviceTargetSize - 1, kDeviceTargetSize - 1), 0x000080u);
}

TEST_F(L3DGlDeviceTest, GarbageMembersAreFatalWithTheirName)
{
    // One member is raw bytes that are not a shader member; the other is a shader member whose
    // source does not compile.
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
    // Neither failure leaves a shader in the device's cache.
    EXPECT_EQ(device.vertexShaders.GetCount(), 0u);
}

} // namespace
