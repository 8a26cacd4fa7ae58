/*
 * Draws one frame of randomly placed, textured, alpha-blended quads two ways on a headless 640 x
 * 480 target and reports finished frames a second and draw calls a frame. makeScene builds the
 * quads once, with a fixed seed, and one shared index list that covers a single batch. discTexels
 * builds the four textures. Each benchmark cuts the quads into batches of at most 31 and binds the
 * textures in turn. BM_LayerQuads feeds each batch to the Direct3D-9-shaped layer as user-pointer
 * data. BM_OpenGlQuads appends each batch to a streamed OpenGL buffer and draws it with a base
 * vertex.
 */
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/platform/gl_peer_target.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"

// A frame of N textured, alpha-blended 16 x 16 quads on a 640 x 480 target,
// batched as the sprite layer batches them (at most 31 quads a draw, one of
// four textures a batch), drawn headless on whatever EGL's surfaceless
// platform offers (llvmpipe in CI). BM_LayerQuads goes through the
// Direct3D-9-shaped layer with DrawIndexedPrimitiveUP; BM_OpenGlQuads, the
// peer, does the same work with OpenGL calls of its own. Each frame ends
// with glFinish, so "fps" counts finished frames; "draws" is draw calls per
// frame.
namespace {

// Both paths use the same target size, quad size, texture size, batch size and texture count.
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kQuadSize = 16;
constexpr uint32_t kTextureSize = 32;
// 31 quads is 124 corners, so every index of a batch fits in 16 bits with plenty to spare.
constexpr uint32_t kQuadsPerBatch = 31;
constexpr uint32_t kTextures = 4;

// One corner as both paths read it. The layer's shader uses only position, diffuse and texture
// coordinates, but the other fields keep the stride that both paths pass.
struct Vertex {
    float x, y, z;
    float weights[4];
    uint8_t bones[4];
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
// 12 + 16 + 4 + 12 + 4 + 8 bytes gives 56. Both paths pass sizeof(Vertex) as the stride, and the
// peer derives its base vertex from it.
static_assert(sizeof(Vertex) == 56);

// Pixel positions to clip space with c0 = (2 / width, 2 / height).
constexpr const char* kLayerShader = R"(void main()
{
    oPos = vec4(vPosition.x * c[0].x - 1.0, 1.0 - vPosition.y * c[0].y, 0.0, 1.0);
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
}
)";

// The quads of a frame, four corners each, and the indices of one batch.
struct Scene {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    // How many quads `vertices` holds. `indices` covers only the first 31.
    uint32_t quads;
};

Scene makeScene(uint32_t quads)
{
    Scene scene{{}, {}, quads};
    // A linear congruential generator with a fixed seed, so every run and both benchmarks draw the
    // same scene.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat with the shortest period in a power-of-two
        // generator.
        return seed >> 8;
    };
    for (uint32_t q = 0; q < quads; ++q) {
        // The modulus keeps each quad inside the target: x is in 0..623 before the half-pixel
        // shift.
        const float x = static_cast<float>(next() % (kWidth - kQuadSize)) - 0.5f;
        const float y = static_cast<float>(next() % (kHeight - kQuadSize)) - 0.5f;
        // Alpha is 0x60 plus 0..0x9E, so 96 to 254, and the colour takes 24 random bits. Every
        // quad is translucent and none is wholly transparent.
        const uint32_t colour = (0x60u + next() % 0x9F) << 24 | (next() & 0xFFFFFF);
        const float s = static_cast<float>(kQuadSize);
        // Each corner is position x, y and texture u, v. The order top-left, bottom-left,
        // top-right, bottom-right is what the index pattern below relies on.
        const float corners[4][4] = {{x, y, 0, 0}, {x, y + s, 0, 1}, {x + s, y, 1, 0}, {x + s, y + s, 1, 1}};
        for (const auto& c : corners) {
            Vertex v{};
            v.x = c[0];
            v.y = c[1];
            v.diffuse = colour;
            v.u = c[2];
            v.v = c[3];
            scene.vertices.push_back(v);
        }
    }
    // Two triangles per quad, (n, n+2, n+1) and (n+1, n+2, n+3), for 31 quads or 186 indices.
    // Every batch reuses them because each draw starts its vertices at the batch's first corner.
    for (uint16_t q = 0; q < kQuadsPerBatch; ++q) {
        const uint16_t n = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {n, uint16_t(n + 2), uint16_t(n + 1), uint16_t(n + 1), uint16_t(n + 2), uint16_t(n + 3)}) {
            scene.indices.push_back(i);
        }
    }
    return scene;
}

// A soft disc of one colour per texture, A8R8G8B8 rows.
std::vector<uint32_t> discTexels(uint32_t index)
{
    // The colour of each texture sits in the low 24 bits, and the loop puts alpha above it.
    static constexpr uint32_t kColours[kTextures] = {0xFFFFFF, 0xFF8040, 0x40C0FF, 0x80FF80};
    std::vector<uint32_t> texels(kTextureSize * kTextureSize);
    // With 32 texels the centre is 15.5, so dx and dy run from -1 to 1 across the texture.
    const float centre = (kTextureSize - 1) / 2.0f;
    for (uint32_t y = 0; y < kTextureSize; ++y) {
        for (uint32_t x = 0; x < kTextureSize; ++x) {
            const float dx = (static_cast<float>(x) - centre) / centre, dy = (static_cast<float>(y) - centre) / centre;
            // Alpha falls off with the squared distance. Near the centre, (15, 15) gives fade of
            // about 0.998 and alpha 254. Beyond radius 1, including the corners, alpha is 0.
            const float fade = 1.0f - (dx * dx + dy * dy);
            const uint32_t alpha = fade <= 0.0f ? 0 : static_cast<uint32_t>(fade * 255.0f);
            texels[y * kTextureSize + x] = alpha << 24 | kColours[index];
        }
    }
    return texels;
}

void BM_LayerQuads(benchmark::State& state)
{
    // A non-empty reason means headless OpenGL cannot be had. The benchmark is then skipped with
    // that reason rather than run.
    const std::string& reason = d3d9::headlessGlUnavailableReason();
    if (!reason.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const Scene scene = makeScene(static_cast<uint32_t>(state.range(0)));
    // The headless screen is shared with the Direct3D object the layer builds on it.
    auto screen = std::make_shared<d3d9::HeadlessScreen>(d3d9::HeadlessScreenSettings{});
    IDirect3D9* d3d = d3d9::createGlDirect3D(screen);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    static int window;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(&window), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                      &params, &device);

    // Each texel row is copied separately because the locked pitch may be wider than 32 * 4 = 128
    // bytes.
    std::array<IDirect3DTexture9*, kTextures> textures{};
    for (uint32_t t = 0; t < kTextures; ++t) {
        device->CreateTexture(kTextureSize, kTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t], nullptr);
        D3DLOCKED_RECT locked{};
        textures[t]->LockRect(0, &locked, nullptr, 0);
        const std::vector<uint32_t> texels = discTexels(t);
        for (uint32_t y = 0; y < kTextureSize; ++y) {
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * kTextureSize],
                        kTextureSize * 4);
        }
        textures[t]->UnlockRect(0);
    }
    // The GLSL body is wrapped as vertex shader 2.0 tokens. The byte size passed on is four bytes
    // per token.
    const std::vector<uint32_t> tokens = d3d9::makeGlslShader(D3DVS_VERSION(2, 0), kLayerShader);
    IDirect3DVertexShader9* shader = nullptr;
    device->CreateVertexShader(tokens.data(), &shader, tokens.size() * 4);
    device->SetVertexShader(shader);
    device->SetFVF(0x815E);
    // c0 = (2 / 640, 2 / 480). In the shader, x = 320 gives 320 * 0.003125 - 1 = 0, and y is
    // flipped so that pixel row 0 is the top.
    const float c0[4] = {2.0f / kWidth, 2.0f / kHeight, 0.0f, 0.0f};
    device->SetVertexShaderConstantF(0, c0, 1);
    // The sprite layer's states.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Alpha test passing only above 0 matches the peer's discard of fragments with alpha 0 or
    // less.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);

    // Only the count of the last frame survives to the counter, and every frame has the same
    // count.
    uint32_t draws = 0;
    for (auto _ : state) {
        draws = 0;
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
        device->BeginScene();
        // 1000 quads make 32 full batches and one of 8, so 33 draws. 4000 quads make 129 full
        // batches and one of 1, so 130 draws.
        for (uint32_t first = 0, batch = 0; first < scene.quads; first += kQuadsPerBatch, ++batch) {
            const uint32_t quads = std::min(kQuadsPerBatch, scene.quads - first);
            device->SetTexture(0, textures[batch % kTextures]);
            // The first quads * 4 vertices from the batch's first corner, and quads * 2 triangles
            // from the front of the shared index list.
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, quads * 4, quads * 2, scene.indices.data(),
                                           D3DFMT_INDEX16, &scene.vertices[size_t(first) * 4], sizeof(Vertex));
            ++draws;
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // glFinish waits until the frame is rendered, so each iteration times a finished frame
        // rather than queued commands.
        glFinish();
    }
    // A value of 1 per iteration turned into a rate gives frames per second of wall time.
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["draws"] = draws;

    // Texture and shader are unbound before they are released.
    device->SetTexture(0, nullptr);
    device->SetVertexShader(nullptr);
    shader->Release();
    for (IDirect3DTexture9* texture : textures) texture->Release();
    device->Release();
    d3d->Release();
}

// Attribute locations 0, 4 and 6 match the glVertexAttribPointer calls below.
constexpr const char* kPeerVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 4) in vec4 colour;
layout(location = 6) in vec2 uv;
uniform vec2 scale;
out vec4 vColour;
out vec2 vUv;
void main()
{
    // Pixel centres at whole coordinates, as the layer's quads place them.
    gl_Position = vec4((position.x + 0.5) * scale.x - 1.0, (position.y + 0.5) * scale.y - 1.0, 0.0, 1.0);
    vColour = colour;
    vUv = uv;
}
)";

// Discarding alpha 0 or less does the work of the layer's alpha test.
constexpr const char* kPeerFragment = R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
uniform sampler2D image;
out vec4 colour;
void main()
{
    colour = texture(image, vUv) * vColour;
    if (colour.a <= 0.0) discard;
}
)";

// Returns the shader object, which the caller attaches and deletes after linking the program.
GLuint compile(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void BM_OpenGlQuads(benchmark::State& state)
{
    const std::string& reason = d3d9::headlessGlUnavailableReason();
    if (!reason.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const Scene scene = makeScene(static_cast<uint32_t>(state.range(0)));
    // The screen and context are declared before the target, so they are destroyed after it. The
    // target's delete calls then still have the context.
    d3d9::HeadlessScreen screen{d3d9::HeadlessScreenSettings{}};
    const std::unique_ptr<d3d9::GlContext> context = screen.createContext(nullptr);

    const GlPeerTarget target(kWidth, kHeight);

    std::array<GLuint, kTextures> textures{};
    glGenTextures(kTextures, textures.data());
    for (uint32_t t = 0; t < kTextures; ++t) {
        glBindTexture(GL_TEXTURE_2D, textures[t]);
        const std::vector<uint32_t> texels = discTexels(t);
        // Read as bytes on a little-endian machine, each A8R8G8B8 texel is B, G, R, A, which is
        // what GL_BGRA with unsigned bytes expects.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Marks level 0 as the only level, since no mipmaps are uploaded.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    const GLuint program = glCreateProgram();
    const GLuint vertex = compile(GL_VERTEX_SHADER, kPeerVertex), fragment = compile(GL_FRAGMENT_SHADER, kPeerFragment);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "scale"), 2.0f / kWidth, 2.0f / kHeight);

    GLuint vertexArray = 0, buffers[2] = {};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    // 4 MiB of stream. A full batch is 31 * 4 * 56 = 6944 bytes, and a 1000-quad frame is 56000
    // bytes, so about 74 frames fit before the storage is replaced.
    constexpr GLsizeiptr kStreamBytes = 4 << 20;
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    // The element buffer is bound while the vertex array is bound, so the draws read the 186
    // shared indices from it.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene.indices.size() * 2), scene.indices.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    // Size GL_BGRA reads the packed diffuse as B, G, R, A bytes and hands the shader R, G, B, A,
    // normalised to 0..1.
    glVertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, diffuse)));
    glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
    for (GLuint location : {0u, 4u, 6u}) glEnableVertexAttribArray(location);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    uint32_t draws = 0;
    // The offset carries over from frame to frame. It stays a multiple of 56, because it starts at
    // 0, resets to 0 and grows by whole vertices.
    GLintptr offset = 0;
    for (auto _ : state) {
        draws = 0;
        glClearColor(0.125f, 0.125f, 0.125f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (uint32_t first = 0, batch = 0; first < scene.quads; first += kQuadsPerBatch, ++batch) {
            const uint32_t quads = std::min(kQuadsPerBatch, scene.quads - first);
            const GLsizeiptr bytes = static_cast<GLsizeiptr>(quads) * 4 * sizeof(Vertex);
            // Appended to the stream; a full stream gets fresh storage.
            if (offset + bytes > kStreamBytes) {
                // Re-specifying the store gives fresh storage, so the driver need not wait for
                // draws still reading the old data.
                glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
                offset = 0;
            }
            glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, &scene.vertices[size_t(first) * 4]);
            glBindTexture(GL_TEXTURE_2D, textures[batch % kTextures]);
            // The base vertex is the offset in whole vertices. The shared indices 0..123 then
            // address this batch's corners.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr,
                                     static_cast<GLint>(offset / static_cast<GLintptr>(sizeof(Vertex))));
            offset += bytes;
            ++draws;
        }
        // The peer has no present. glFinish alone ends the frame, as in the layer path.
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["draws"] = draws;

    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glDeleteTextures(kTextures, textures.data());
}

// Wall time is measured because rendering can run outside the calling thread, where its processor
// time would not count.
BENCHMARK(BM_LayerQuads)->Arg(1000)->Arg(4000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGlQuads)->Arg(1000)->Arg(4000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
