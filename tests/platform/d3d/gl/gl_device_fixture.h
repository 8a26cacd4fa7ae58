#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/kov/kovreport.h"
#include "base/kov/kovutf8.h"
#include "platform/d3d/d3d9.h"
#include "tests/platform/d3d/d3d9_read_back.h"
#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"
#include "tests/platform/d3d/fake_device_fixture.h"

// The renderer's vertex, flexible vertex format 0x815E.
struct GlTestVertex {
    float x, y, z;
    float weights[4];
    uint8_t bones[4];
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(GlTestVertex) == 56);
constexpr uint32_t kRendererFvf = 0x815E;

// Positions in pixels of the target (x right, y down, as Direct3D's screen)
// to clip space; c0 = (2 / width, 2 / height, fog factor, -).
inline const char* kScreenShader = R"(void main()
{
    oPos = vec4(vPosition.x * c[0].x - 1.0, 1.0 - vPosition.y * c[0].y, vPosition.z, 1.0);
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
    oFog = c[0].z;
}
)";

// The reports made while it lives, taken from the sink that the program's
// log writes through.
class GlReportCapture {
public:
    // A report's level and text.
    using Report = std::pair<int32_t, std::string>;

    GlReportCapture()
    {
        reports().clear();
        kovReportSetSink([](int32_t level, const char16_t* text) {
            reports().emplace_back(level, kovUtf16ToUtf8(text));
        });
    }
    ~GlReportCapture() { kovReportSetSink(nullptr); }
    GlReportCapture(const GlReportCapture&) = delete;
    GlReportCapture& operator=(const GlReportCapture&) = delete;

    static std::vector<Report>& reports()
    {
        static std::vector<Report> made;
        return made;
    }
};

struct Rgba {
    int r, g, b, a;
};

inline Rgba channels(uint32_t argb)
{
    return Rgba{static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF),
                static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24)};
}

// Each channel of `actual` within `tolerance` of `expected`.
inline ::testing::AssertionResult nearColour(uint32_t actual, uint32_t expected, int tolerance = 0)
{
    const Rgba a = channels(actual), e = channels(expected);
    if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance &&
        std::abs(a.a - e.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    char text[96];
    std::snprintf(text, sizeof text, "0x%08X is not within %d of 0x%08X", actual, tolerance, expected);
    return ::testing::AssertionFailure() << text;
}

// A headless OpenGL device with a 32 x 32 A8R8G8B8 back buffer and a D24S8
// depth buffer, skipped only where EGL's surfaceless platform cannot give an
// OpenGL 3.3 context. Tear-down unbinds everything and checks that the device
// and the IDirect3D9 go with their last references.
class GlDeviceTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 32;

    void SetUp() override
    {
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        if (!reason.empty()) {
            GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        }
        screen = std::make_shared<d3d9::HeadlessScreen>(d3d9::HeadlessScreenSettings{});
        d3d = d3d9::createGlDirect3D(screen);
        ASSERT_NE(d3d, nullptr);
    }

    void TearDown() override
    {
        if (device) {
            for (uint32_t stage = 0; stage < 4; ++stage) device->SetTexture(stage, nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetVertexShader(nullptr);
            device->SetVertexDeclaration(nullptr);
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
    }

    HRESULT createDevice(D3DPRESENT_PARAMETERS params)
    {
        return d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                 &device);
    }

    // The device with the screen shader bound, the renderer's vertex format
    // and Direct3D's default states otherwise.
    void createDrawingDevice(uint32_t width = kSize, uint32_t height = kSize)
    {
        D3DPRESENT_PARAMETERS params = windowedParameters(width, height);
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        ASSERT_EQ(createDevice(params), D3D_OK);
        screenShader = makeVertexShader(kScreenShader);
        ASSERT_NE(screenShader, nullptr);
        ASSERT_EQ(device->SetVertexShader(screenShader), D3D_OK);
        screenShader->Release();
        ASSERT_EQ(device->SetFVF(kRendererFvf), D3D_OK);
        setScreenConstants(width, height, 1.0f);
    }

    void setScreenConstants(uint32_t width, uint32_t height, float fog)
    {
        const float c0[4] = {2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height), fog, 0.0f};
        ASSERT_EQ(device->SetVertexShaderConstantF(0, c0, 1), D3D_OK);
    }

    IDirect3DVertexShader9* makeVertexShader(const char* glsl)
    {
        const std::vector<uint32_t> tokens = d3d9::makeGlslShader(D3DVS_VERSION(2, 0), glsl);
        IDirect3DVertexShader9* shader = nullptr;
        device->CreateVertexShader(tokens.data(), &shader, tokens.size() * 4);
        return shader;
    }

    static GlTestVertex vertex(float x, float y, uint32_t diffuse, float u = 0.0f, float v = 0.0f, float z = 0.5f)
    {
        GlTestVertex made{};
        made.x = x;
        made.y = y;
        made.z = z;
        made.diffuse = diffuse;
        made.u = u;
        made.v = v;
        return made;
    }

    // A quad over the pixels [x0, x1) x [y0, y1), corners on Direct3D's pixel
    // edges (half a pixel before the centres), texture coordinates u0..u1
    // and v0..v1 across it.
    void drawQuad(float x0, float y0, float x1, float y1, uint32_t diffuse, float u0 = 0.0f, float v0 = 0.0f,
                  float u1 = 1.0f, float v1 = 1.0f, float z = 0.5f)
    {
        const GlTestVertex corners[4] = {vertex(x0 - 0.5f, y0 - 0.5f, diffuse, u0, v0, z),
                                         vertex(x0 - 0.5f, y1 - 0.5f, diffuse, u0, v1, z),
                                         vertex(x1 - 0.5f, y0 - 0.5f, diffuse, u1, v0, z),
                                         vertex(x1 - 0.5f, y1 - 0.5f, diffuse, u1, v1, z)};
        // Clockwise on screen, so that Direct3D's default culling keeps them.
        const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
        drawTriangles(corners, 4, indices, 2);
    }

    void drawTriangles(const GlTestVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                       uint32_t triangles)
    {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, triangles, indices,
                                                 D3DFMT_INDEX16, vertices, sizeof(GlTestVertex)),
                  D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    void clear(D3DCOLOR colour)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0), D3D_OK);
    }

    // A managed texture of `width` x `height` holding `texels` (rows of
    // A8R8G8B8), point-sampled and clamped on stage 0.
    IDirect3DTexture9* makeArgbTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        if (!texture) {
            return nullptr;
        }
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < height; ++y) {
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, &texels[size_t(y) * width],
                        size_t(width) * 4);
        }
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return texture;
    }

    void bindTexture(IDirect3DTexture9* texture, uint32_t stage = 0)
    {
        ASSERT_EQ(device->SetTexture(stage, texture), D3D_OK);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        texture->Release();
    }

    // The pixels of a render target (the back buffer by default) as
    // A8R8G8B8 words, through GetRenderTargetData.
    std::vector<uint32_t> readBack(IDirect3DSurface9* target = nullptr)
    {
        d3d9test::ReadBack frame = d3d9test::readBack(device, target);
        width = frame.width;
        return std::move(frame.pixels);
    }

    uint32_t at(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) const
    {
        return pixels[size_t(y) * width + x];
    }

    std::shared_ptr<d3d9::HeadlessScreen> screen;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexShader9* screenShader = nullptr;
    uint32_t width = kSize;
};
