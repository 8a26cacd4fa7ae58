/*
 * Builds one shared Scene with makeScene and feeds it to two frame benchmarks whose pixels must
 * match. The renderer side wraps each object's matrices and groups in a BenchPart held by a
 * BenchInstance. It links the blended elements into per-group lists whose draws come back through
 * drawBatch, and reads its back buffer through the Direct3D 9 interface. The peer side composes
 * its programs with program, fixes each vertex array's attributes with vertexLayout, and fills
 * shader registers with copyRows. It streams its sorted batches into append-only buffers that are
 * orphaned when full. Both time only their own thread with threadSeconds and cross-check coverage
 * with coveredShare.
 */
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "bench/platform/gl_peer_target.h"
#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"
#include "platform/d3d/gl/gl_pixel_stage.h"
#include "platform/d3d/gl/gl_pixel_stage_source.h"
#include "platform/d3d/gl/gl_shaders.h"
#include "platform/d3d/gl/gl_vertex_layout.h"
#include "platform/win/client_rect.h"
#include "render/device/l3dadapter.h"
#include "render/device/l3dbuffer.h"
#include "render/device/l3ddevice.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/csa/csa_writer.h"
#include "tools/file_input.h"

// One frame of a battle's worth of drawing, headless on whatever EGL's
// surfaceless platform offers (llvmpipe in CI), 640 x 480: 64 skinned
// objects of 4 material groups (2 weights a vertex, 16-bone palettes, 240
// triangles a group), then a depth-sorted queue of 4,000 blended triangles
// in 200 elements (50 groups of 4 that merge into one draw each).
// BM_RendererFrame draws it through the renderer; BM_OpenGlFrame, the peer,
// does the same draws with OpenGL calls of its own: the same GLSL, one
// glDrawElements per group, the alpha groups and triangles ordered with
// std::sort and merged into the same batches; its pixel stage is either its
// own (texture times colour, argument 0) or the graphics layer's emulation of
// the fixed-function stages (argument 1), which the renderer's draws run
// through. Each frame ends with glFinish; "cpu_ms" is the main thread's
// processor time per frame up to glFinish.
namespace {

// Frame size; coveredShare walks exactly these dimensions, so both sides' read-back images must
// have this size.
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
// 8 × 8 = 64 objects, each in a cell 2 / 8 = 0.25 wide of the [-1, 1] square.
constexpr uint32_t kObjectsAcross = 8;
constexpr uint32_t kObjects = kObjectsAcross * kObjectsAcross;
constexpr uint32_t kGroups = 4;
constexpr uint32_t kBones = 16;
// Each group is a 16 × 9 vertex grid: 144 vertices and 15 × 8 quads, i.e. 240 triangles.
constexpr uint32_t kGridX = 16;
constexpr uint32_t kGridY = 9;
// 50 groups × 4 elements × 20 triangles = 4,000 blended triangles; each element holds 60 unshared
// vertices.
constexpr uint32_t kAlphaGroups = 50;
constexpr uint32_t kElementsPerGroup = 4;
constexpr uint32_t kTrianglesPerElement = 20;
// Objects cycle through four 32 × 32 textures; the peer adds a fifth, 1 × 1 white, for its blended
// pass.
constexpr uint32_t kTextures = 4;
constexpr uint32_t kTextureSize = 32;
// c0-c7 and three registers for the part and each palette bone.
constexpr uint32_t kSkinnedRegisters = 8 + 3 + 3 * kBones;

// Row-vector convention: the translation sits in the fourth row, so a point times the matrix moves
// by (x, y, z).
LMat translation(float x, float y, float z)
{
    return LMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

// Looking along +z from the origin; x and y as they are, depth z / 10.
const LMat kView = translation(0, 0, 0);
// With w left at 1, objects at z = 5 land at depth 0.5, and the alpha groups at z 1 to 4 land
// between 0.1 and 0.4, in front of them.
const LMat kProjection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, 0, 1}}};

// What both sides draw.
struct Scene {
    // A quarter of an object each: a grid of triangles facing the eye.
    std::vector<L3D_RENDERER_VERTEX> groupVertices[kGroups];
    // One index list serves all four groups, since every group has the same 16 × 9 grid shape.
    std::vector<uint16_t> groupIndices;
    // Palette entry b names matrix b + 1, skipping the part's own matrix at index 0.
    uint32_t palette[kBones];
    // Per object: its own matrix, then one per bone.
    std::vector<std::array<LMat, kBones + 1>> matrices;
    // Alpha elements: triangle soups in front of the objects.
    std::vector<L3D_RENDERER_VERTEX> elementVertices[kAlphaGroups * kElementsPerGroup];
    // Identity indices 0 to 59, shared by every element.
    std::vector<uint16_t> elementIndices;
    // The centre each alpha group's vertices are jittered around, and the position both sides sort
    // the group by.
    LVec3 groupPositions[kAlphaGroups];
};

Scene makeScene()
{
    Scene scene;
    // 2 / 8 = 0.25 per object cell.
    const float cell = 2.0f / kObjectsAcross;
    for (uint32_t q = 0; q < kGroups; ++q) {
        // Quarter q takes the left (even q) or right half and the top (q < 2) or bottom half of
        // the cell. For example, q = 0 starts at (-0.125, 0.125) and spans 0.125 right and down,
        // so the four quarters tile a 0.25-wide square centred on the object's origin.
        const float left = (q % 2 == 0 ? -0.5f : 0.0f) * cell;
        const float top = (q / 2 == 0 ? 0.5f : 0.0f) * cell;
        for (uint32_t y = 0; y < kGridY; ++y) {
            for (uint32_t x = 0; x < kGridX; ++x) {
                L3D_RENDERER_VERTEX v{};
                v.position = LVec3{left + 0.5f * cell * float(x) / (kGridX - 1),
                                   top - 0.5f * cell * float(y) / (kGridY - 1), 0};
                // n runs 0 to 143 and picks bones 1 + n mod 16 and 1 + (n + 5) mod 16, so the pair
                // is always distinct and neighbouring vertices blend different pairs at half
                // weight each.
                const uint32_t n = y * kGridX + x;
                v.weights[0] = 0.5f;
                v.weights[1] = 0.5f;
                v.bones[0] = uint8_t(1 + n % kBones);
                v.bones[1] = uint8_t(1 + (n + 5) % kBones);
                // Same direction as the light both sides set, so the grids are lit evenly.
                v.normal = LVec3{0, 0.6f, -0.8f};
                v.color = 0xFFFFFFFF;
                // u and v run from 0 to 1 across the grid, covering the whole texture once.
                v.u = float(x) / (kGridX - 1);
                v.v = float(y) / (kGridY - 1);
                scene.groupVertices[q].push_back(v);
            }
        }
    }
    // Each quad emits two triangles, (top-left, top-right, bottom-left) and (bottom-left,
    // top-right, bottom-right); 15 × 8 quads give 720 indices.
    for (uint32_t y = 0; y + 1 < kGridY; ++y) {
        for (uint32_t x = 0; x + 1 < kGridX; ++x) {
            const auto at = [](uint32_t cx, uint32_t cy) { return uint16_t(cy * kGridX + cx); };
            for (uint16_t i : {at(x, y), at(x + 1, y), at(x, y + 1), at(x, y + 1), at(x + 1, y), at(x + 1, y + 1)})
                scene.groupIndices.push_back(i);
        }
    }
    for (uint32_t b = 0; b < kBones; ++b) scene.palette[b] = b + 1;
    for (uint32_t o = 0; o < kObjects; ++o) {
        // Object o sits at column o mod 8 and row o / 8: o = 0 centres at (-0.875, -0.875), o = 63
        // at (0.875, 0.875).
        const float cx = -1.0f + cell * (0.5f + float(o % kObjectsAcross));
        const float cy = -1.0f + cell * (0.5f + float(o / kObjectsAcross));
        std::array<LMat, kBones + 1> m;
        // Index 0 is the part's matrix; bone b is the same translation nudged 0.002 × b further in
        // x, so a blended vertex moves less than 0.032 extra.
        m[0] = translation(cx, cy, 5);
        for (uint32_t b = 1; b <= kBones; ++b) m[b] = translation(cx + 0.002f * float(b), cy, 5);
        scene.matrices.push_back(m);
    }
    // Fixed seed, so each benchmark's own call to makeScene yields identical alpha geometry and
    // the covered counters stay comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-0.9f, 0.9f);
    std::uniform_real_distribution<float> depth(1.0f, 4.0f);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    for (uint32_t g = 0; g < kAlphaGroups; ++g) {
        scene.groupPositions[g] = LVec3{across(random), across(random), depth(random)};
        for (uint32_t e = 0; e < kElementsPerGroup; ++e) {
            auto& vertices = scene.elementVertices[g * kElementsPerGroup + e];
            for (uint32_t k = 0; k < kTrianglesPerElement * 3; ++k) {
                L3D_RENDERER_VERTEX v{};
                const LVec3& p = scene.groupPositions[g];
                // x and y spread ±0.1 around the centre, z ±0.05.
                v.position = LVec3{p.x + jitter(random) * 2, p.y + jitter(random) * 2, p.z + jitter(random)};
                // A fixed alpha of 0x60 in the top byte over random low 24 colour bits.
                v.color = 0x60000000u | (random() & 0xFFFFFF);
                vertices.push_back(v);
            }
        }
    }
    for (uint16_t i = 0; i < kTrianglesPerElement * 3; ++i) scene.elementIndices.push_back(i);
    return scene;
}

std::vector<uint32_t> textureTexels(uint32_t index)
{
    // 32 × 32 = 1,024 texels.
    std::vector<uint32_t> texels(kTextureSize * kTextureSize);
    // Opaque texels in a deterministic pattern; each further index shifts the product by 2 more
    // bits, so the four textures differ.
    for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 2654435761u >> (index * 2)) ;
    return texels;
}

// Pixels of rows BGRA (or RGBA) that differ from the clear colour: both
// sides must cover the same.
double coveredShare(const uint8_t* pixels, size_t pitch)
{
    // Only the first three bytes of each pixel are compared with 0x20, so channel order does not
    // matter and alpha is ignored. 0x20 is both sides' clear value: 0xFF202020, and 0.125 × 255
    // rounded. pitch allows padded rows; the result is a fraction from 0 to 1.
    size_t covered = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* p = pixels + y * pitch + x * 4;
            covered += p[0] != 0x20 || p[1] != 0x20 || p[2] != 0x20;
        }
    }
    return double(covered) / (kWidth * kHeight);
}

double threadSeconds()
{
    timespec now{};
    // CPU time of the calling thread only; work done on other threads is not counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A part of the benchmark's own: one object's matrices and its four groups.
class BenchPart : public L3DRendererPart {
public:
    bool _IsHidden() const override { return false; }
    const char* _GetName() const override { return "bench"; }
    // Hands out all 17 matrices: the part's own at 0 and the 16 the palette indexes. matrices must
    // be set before the renderer asks.
    const LMat* _GetMatrices(uint32_t& count) const override
    {
        count = kBones + 1;
        return matrices->data();
    }
    uint32_t _GetMatGroupCount() const override { return kGroups; }
    // index is not checked, so callers must stay below the 4 reported by _GetMatGroupCount.
    void _FillMatGroup(uint32_t index, L3D_RENDERER_MATGROUP& out) const override { out = groups[index]; }

    // Points into Scene::matrices, which must outlive the part.
    const std::array<LMat, kBones + 1>* matrices = nullptr;
    L3D_RENDERER_MATGROUP groups[kGroups];
};

class BenchInstance : public L3DRendererInstance {
public:
    // The instances are owned by a vector of unique_ptr in BM_RendererFrame, so releasing through
    // the renderer does nothing.
    void _Release() override {}
    uint32_t _GetPartCount() const override { return 1; }
    L3DRendererPart& _GetPart(uint32_t) override { return part; }
    BenchPart part;
};

// Callback the renderer invokes for each merged run of alpha elements: applies pending device
// state, then draws the triangles straight from user memory.
void drawBatch(L3DRenderer& renderer, const L3D_RENDERER_VERTEX* vertices, uint32_t vertexCount,
               const uint16_t* indices, uint32_t indexCount, void*)
{
    renderer.device->FlushState();
    renderer.device->device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, indexCount / 3, indices,
                                                    D3DFMT_INDEX16, vertices, sizeof(L3D_RENDERER_VERTEX));
    // A Direct3D 9 DrawIndexedPrimitiveUP leaves stream 0 and the index buffer unset. The cache is
    // cleared to agree, so later draws rebind them.
    renderer.device->state.streamSource = nullptr;
    renderer.device->state.indices = nullptr;
}

void BM_RendererFrame(benchmark::State& state)
{
    // A non-empty reason means headless GL is unavailable; the benchmark is skipped rather than
    // run.
    const std::string& reason = d3d9::headlessGlUnavailableReason();
    if (!reason.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const Scene scene = makeScene();
    lErrSetMode(L3D_ERRMODE_SHOW);
    d3d9::HeadlessScreenSettings settings;
    settings.clientWidth = kWidth;
    settings.clientHeight = kHeight;
    auto screen = std::make_shared<d3d9::HeadlessScreen>(settings);
    // The headless screen becomes the client-size provider for the device, and is unset again at
    // the end of the benchmark.
    win::setClientSizeProvider(screen);
    IDirect3D9* d3d = d3d9::createGlDirect3D(screen);
    l3dInit(d3d);
    d3d->Release();
    // Only its address is used, as the window handle the device is created with; static keeps that
    // address valid for the whole run.
    static int window;
    auto device = std::make_unique<L3DDevice>();
    device->Create(reinterpret_cast<HWND>(&window), 0, 0, 0, 0, L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_MIPMAP);
    std::string csaBytes;
    std::string error;
    // The renderer's archive is read whole and copied into a reference-counted block, so DData can
    // serve it from memory as sys/renderer.csa.
    tools::ReadWholeFile(FACEOFF_RENDERER_CSA, csaBytes, error);
    dbtl::rcptr<unsigned char> block;
    block.Alloc(csaBytes.size());
    std::memcpy(block.Get(), csaBytes.data(), csaBytes.size());
    dbtl::DData csa;
    csa.OpenMemory("sys/renderer.csa", block, int64_t(csaBytes.size()), dbtl::DData::kRead);
    auto renderer = std::make_unique<L3DRenderer>();
    // Unowned: the unique_ptr keeps the device, so the renderer must be destroyed first, as the
    // teardown does.
    renderer->Create(dbtl::rcptr<L3DDevice>::Unowned(device.get()), {}, csa);

    std::array<dbtl::rcptr<L3DTexture>, kTextures> textures;
    for (uint32_t t = 0; t < kTextures; ++t) {
        device->CreateTexture(textures[t], "", kTextureSize, kTextureSize, false, false);
        uint32_t pitch = 0;
        // Rows are copied one by one because the locked pitch may exceed a 32-texel row of 128
        // bytes.
        auto* bits = static_cast<uint8_t*>(textures[t]->Lock(kTextureSize, kTextureSize, pitch));
        const std::vector<uint32_t> texels = textureTexels(t);
        for (uint32_t y = 0; y < kTextureSize; ++y)
            std::memcpy(bits + y * pitch, &texels[y * kTextureSize], kTextureSize * 4);
        textures[t]->texture->UnlockRect(0);
    }
    dbtl::rcptr<L3DVBuffer> vertexBuffers[kGroups];
    dbtl::rcptr<L3DIBuffer> indexBuffer;
    for (uint32_t q = 0; q < kGroups; ++q) {
        device->CreateVBuffer(vertexBuffers[q], scene.groupVertices[q].data(),
                              uint32_t(scene.groupVertices[q].size() * sizeof(L3D_RENDERER_VERTEX)));
    }
    device->CreateIBuffer(indexBuffer, scene.groupIndices.data(), uint32_t(scene.groupIndices.size() * 2));
    dbtl::rcptr<L3D_RENDERER_SHADEROPT_NORMAL> option;
    option.Create();
    // The peer loads the same two colours into c2 and c3.
    const float colorA[4] = {0.6f, 0.6f, 0.6f, 0};
    const float colorB[4] = {0.4f, 0.4f, 0.4f, 1};
    std::copy(colorA, colorA + 4, option->colorA);
    std::copy(colorB, colorB + 4, option->colorB);
    L3D_ANIMINST_MAT material;
    material.option = option;

    std::vector<std::unique_ptr<BenchInstance>> instances;
    for (uint32_t o = 0; o < kObjects; ++o) {
        auto instance = std::make_unique<BenchInstance>();
        // Each instance points at its object's matrices in scene, which outlives the instances.
        instance->part.matrices = &scene.matrices[o];
        for (uint32_t q = 0; q < kGroups; ++q) {
            L3D_RENDERER_MATGROUP& g = instance->part.groups[q];
            g.primitiveType = D3DPT_TRIANGLELIST;
            // 720 / 3 = 240 triangles; the same data is given both as buffers and as user
            // pointers.
            g.primitiveCount = uint32_t(scene.groupIndices.size() / 3);
            g.indices = scene.groupIndices.data();
            g.vertexBuffer = vertexBuffers[q].Get();
            g.indexBuffer = indexBuffer.Get();
            g.vertices = scene.groupVertices[q].data();
            g.vertexCount = uint32_t(scene.groupVertices[q].size());
            g.weights = 2;
            g.paletteCount = kBones;
            g.palette = scene.palette;
            // Texture (o + q) mod 4, so an object's four groups use four different textures; the
            // peer binds the same ones.
            g.texture = textures[(o + q) % kTextures].Get();
            g.material = &material;
        }
        instances.push_back(std::move(instance));
    }
    // 200 elements in 50 lists of 4. Each points to the next of its group (null on the fourth) and
    // to its group's first element, and has drawBatch as its callback.
    L3D_RENDERER_ZSD_ELEMENT elements[kAlphaGroups * kElementsPerGroup];
    for (uint32_t e = 0; e < kAlphaGroups * kElementsPerGroup; ++e) {
        const bool last = e % kElementsPerGroup == kElementsPerGroup - 1;
        elements[e] = L3D_RENDERER_ZSD_ELEMENT{last ? nullptr : &elements[e + 1],
                                               uint32_t(scene.elementVertices[e].size()),
                                               scene.elementVertices[e].data(),
                                               scene.elementVertices[e].data(),
                                               uint32_t(scene.elementIndices.size()),
                                               scene.elementIndices.data(),
                                               drawBatch,
                                               &elements[e - e % kElementsPerGroup],
                                               0};
    }
    // Matches the vertex normal and the peer's c1.
    renderer->SetLightDirection(LVec3{0, 0.6f, -0.8f});

    IDirect3DDevice9* d3d9Device = device->device;
    double cpu = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        // Clears to 0xFF202020, the colour coveredShare treats as uncovered.
        d3d9Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
        d3d9Device->BeginScene();
        renderer->SetViewProj(kView, kProjection);
        for (auto& instance : instances) renderer->DrawObjectInstance(colorA, colorB, *instance);
        // All 50 groups are queued every frame, each with its centre and its first element.
        for (uint32_t g = 0; g < kAlphaGroups; ++g)
            renderer->RegistZSD(L3D_RENDERER_ZSD_GROUP{scene.groupPositions[g], &elements[g * kElementsPerGroup]});
        // Blended-pass states: no culling, no depth writes, source-alpha blending, the same as the
        // peer's glDepthMask and glBlendFunc.
        device->ResetState();
        device->SetStateRender(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetStateRender(D3DRS_ZWRITEENABLE, 0);
        device->SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
        device->SetStateRender(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetStateRender(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Identity world matrix: the element vertices are already in world space.
        renderer->BeginNoLight(translation(0, 0, 0), kView, kProjection);
        renderer->DrawZSD();
        d3d9Device->EndScene();
        d3d9Device->Present(nullptr, nullptr, nullptr, nullptr);
        // Timing stops before glFinish, so cpu_ms leaves out waiting for the GPU. The real time,
        // which includes the wait, comes from UseRealTime.
        cpu += threadSeconds() - start;
        glFinish();
    }
    // Milliseconds of thread time per frame.
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    d3d9Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // The back buffer is copied into a system-memory X8R8G8B8 surface so it can be locked and
    // read.
    d3d9Device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    d3d9Device->GetRenderTargetData(back, copy);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    state.counters["covered"] = coveredShare(static_cast<const uint8_t*>(locked.pBits), size_t(locked.Pitch));
    copy->UnlockRect();
    copy->Release();
    back->Release();

    // Instances go first, as their groups hold raw pointers to the buffers and textures. The
    // renderer goes before the device it was created on, and l3dTerm runs after both.
    instances.clear();
    material.option.Release();
    for (auto& buffer : vertexBuffers) buffer.Release();
    indexBuffer.Release();
    for (auto& texture : textures) texture.Release();
    renderer.reset();
    device.reset();
    l3dTerm();
    win::setClientSizeProvider(nullptr);
}

// The peer's frame around the renderer's vertex shaders: the registers they
// read, the attributes at the graphics layer's locations, and the outputs
// they write, passed on under the names the graphics layer's pixel stage
// reads.
constexpr const char* kPeerUniforms = R"(#version 330 core
uniform vec4 c[256];
)";

// Declares the outputs the layer's pixel stage reads and the o-registers the renderer's GLSL
// writes. Renaming main to shaderMain lets the epilogue define the real entry point. oFog starts
// at 1 for shaders that never write it.
constexpr const char* kPeerOutputs = R"(out vec4 d3d_diffuse;
out vec4 d3d_texCoord0;
out vec4 d3d_texCoord1;
out vec4 d3d_texCoord2;
out vec4 d3d_texCoord3;
out float d3d_fog;
vec4 oPos;
vec4 oD0;
vec4 oT0;
vec4 oT1;
vec4 oT2;
float oFog = 1.0;
#define main shaderMain
)";

// Direct3D clip depth runs from 0 to w and GL's from -w to w, so z becomes 2z - w; for example
// oPos.z 0.5 at w 1 becomes 0. The diffuse colour is clamped to [0, 1], and the fourth texture
// coordinate is zeroed.
constexpr const char* kPeerEpilogue = R"(
#undef main
void main()
{
    shaderMain();
    gl_Position = vec4(oPos.x, oPos.y, oPos.z * 2.0 - oPos.w, oPos.w);
    d3d_diffuse = clamp(oD0, 0.0, 1.0);
    d3d_texCoord0 = oT0;
    d3d_texCoord1 = oT1;
    d3d_texCoord2 = oT2;
    d3d_texCoord3 = vec4(0.0);
    d3d_fog = oFog;
}
)";

// The peer's own pixel stage: the texture times the colour.
constexpr const char* kPeerFragment = R"(#version 330 core
in vec4 d3d_diffuse;
in vec4 d3d_texCoord0;
uniform sampler2D d3d_sampler0;
out vec4 colour;
void main()
{
    colour = texture(d3d_sampler0, d3d_texCoord0.xy) * d3d_diffuse;
}
)";

// The program of a type's GLSL with the peer's pixel stage or, given a key,
// the graphics layer's fragment shader for that key.
GLuint program(const tools::RendererShaderSources& sources, uint32_t type, uint32_t weights,
               const d3d9::PixelStageKey* layerStage)
{
    // One log string collects messages from both compiles and the link.
    std::string log;
    // Order matters: kPeerUniforms starts with #version, so it leads. The renderer's shader then
    // sees the attribute and output declarations, and the epilogue's main closes the source.
    const GLuint vertex = d3d9::compileGlShader(
        GL_VERTEX_SHADER,
        kPeerUniforms + d3d9::vertexInputDeclarations() + kPeerOutputs +
            tools::RendererShaderGlsl(sources, type, weights) + kPeerEpilogue,
        log);
    const GLuint fragment = d3d9::compileGlShader(
        GL_FRAGMENT_SHADER, layerStage ? d3d9::pixelStageSource(*layerStage) : std::string(kPeerFragment), log);
    const GLuint id = d3d9::linkGlProgram(vertex, fragment, log);
    // Shaders may be deleted once linked; the program keeps what it needs.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return id;
}

// Records attribute pointers into the bound vertex array, taken from whatever buffer is bound to
// GL_ARRAY_BUFFER at the call, so both must be bound first. Stride and offsets must match
// L3D_RENDERER_VERTEX: position at 0, four weights at 12, four index bytes at 28, normal at 32,
// colour at 44, u and v at 48.
void vertexLayout()
{
    const auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    constexpr GLsizei stride = sizeof(L3D_RENDERER_VERTEX);
    glVertexAttribPointer(d3d9::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, offset(0));
    glVertexAttribPointer(d3d9::kAttribBlendWeight, 4, GL_FLOAT, GL_FALSE, stride, offset(12));
    // Size GL_BGRA reads the four bytes in Direct3D colour order and needs normalised unsigned
    // bytes, so the shader receives each value divided by 255.
    glVertexAttribPointer(d3d9::kAttribBlendIndices, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(28));
    glVertexAttribPointer(d3d9::kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, offset(32));
    glVertexAttribPointer(d3d9::kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(44));
    glVertexAttribPointer(d3d9::kAttribTexCoord0, 2, GL_FLOAT, GL_FALSE, stride, offset(48));
    for (GLuint location : {d3d9::kAttribPosition, d3d9::kAttribBlendWeight, d3d9::kAttribBlendIndices,
                            d3d9::kAttribNormal, d3d9::kAttribDiffuse, d3d9::kAttribTexCoord0}) {
        glEnableVertexAttribArray(location);
    }
}

// Copies the first rows rows of m into consecutive registers: 4 for the view-projection, 3 for a
// transposed affine matrix, whose fourth row is constant.
void copyRows(float (*out)[4], const LMat& m, uint32_t rows)
{
    for (uint32_t r = 0; r < rows; ++r) std::copy(m.m[r], m.m[r] + 4, out[r]);
}

void BM_OpenGlFrame(benchmark::State& state)
{
    const std::string& reason = d3d9::headlessGlUnavailableReason();
    if (!reason.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const Scene scene = makeScene();
    tools::RendererShaderSources sources;
    std::string error;
    tools::ReadRendererShaderSources(FACEOFF_RENDERER_SHADERS, sources, error);
    // Only the GL context comes from this screen; the 640 × 480 target comes from GlPeerTarget.
    d3d9::HeadlessScreen screen{d3d9::HeadlessScreenSettings{}};
    const std::unique_ptr<d3d9::GlContext> context = screen.createContext(nullptr);

    const GlPeerTarget target(kWidth, kHeight);

    GLuint textures[kTextures + 1] = {};
    glGenTextures(kTextures + 1, textures);
    // Texture 4 is one white texel, so the peer's texture-times-colour stage leaves the blended
    // colours unchanged.
    for (uint32_t t = 0; t <= kTextures; ++t) {
        glBindTexture(GL_TEXTURE_2D, textures[t]);
        const std::vector<uint32_t> texels = t < kTextures ? textureTexels(t) : std::vector<uint32_t>{0xFFFFFFFF};
        const GLsizei size = t < kTextures ? kTextureSize : 1;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Only level 0 exists, and the linear filters need no mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    // Arg 1: the layer's pixel stage for the default states, textured for the
    // skinned groups and untextured for the blended ones, with its block as
    // the default states make it.
    const bool layerPixelStage = state.range(0) != 0;
    d3d9::DeviceState defaults;
    d3d9::setDefaultStates(defaults, true);
    // Stage 0 textured for the skinned groups, no stage textured for the blended pass.
    const d3d9::PixelStageKey textured = d3d9::pixelStageKey(defaults, {true, false, false, false});
    const d3d9::PixelStageKey untextured = d3d9::pixelStageKey(defaults, {});
    // Argument 0 passes null keys, giving both programs the peer's fragment shader.
    const GLuint skinned = program(sources, L3D_SHADER_NORMAL, 2, layerPixelStage ? &textured : nullptr);
    const GLuint nolight = program(sources, L3D_SHADER_NOLIGHT, 0, layerPixelStage ? &untextured : nullptr);
    GLuint pixelStage = 0;
    glGenBuffers(1, &pixelStage);
    // The uniform block the layer's pixel stage reads, filled once from the default states and
    // bound at kPixelStageBinding. The peer's own fragment shader does not read it.
    const d3d9::PixelStageBlock block = d3d9::makePixelStageBlock(defaults);
    glBindBuffer(GL_UNIFORM_BUFFER, pixelStage);
    glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STATIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, d3d9::kPixelStageBinding, pixelStage);
    const GLint skinnedConstants = glGetUniformLocation(skinned, "c");
    const GLint nolightConstants = glGetUniformLocation(nolight, "c");

    // Arrays 0 to 3 and buffers 0 to 3 serve the groups, and buffer 4 holds the shared indices.
    // Array 4 with buffers 5 and 6 streams the blended batches.
    GLuint arrays[kGroups + 1] = {};
    GLuint buffers[kGroups + 3] = {};
    glGenVertexArrays(kGroups + 1, arrays);
    glGenBuffers(kGroups + 3, buffers);
    for (uint32_t q = 0; q < kGroups; ++q) {
        glBindVertexArray(arrays[q]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[q]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.groupVertices[q].size() * sizeof(L3D_RENDERER_VERTEX)),
                     scene.groupVertices[q].data(), GL_STATIC_DRAW);
        // The element-buffer binding is part of each vertex array, so it is bound in every one;
        // its data is uploaded only once.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[kGroups]);
        if (q == 0) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(scene.groupIndices.size() * 2), scene.groupIndices.data(),
                         GL_STATIC_DRAW);
        }
        vertexLayout();
    }
    // 4 MiB of vertices and 1 MiB of indices. The offsets carry over between frames, so the
    // buffers fill over many frames before they are orphaned.
    constexpr GLsizeiptr kStreamVertices = 4 << 20;
    constexpr GLsizeiptr kStreamIndices = 1 << 20;
    glBindVertexArray(arrays[kGroups]);
    // This GL_ARRAY_BUFFER binding is global, not per array, and it stays put through the skinned
    // draws. The glBufferData and glBufferSubData calls in the loop rely on it.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[kGroups + 1]);
    glBufferData(GL_ARRAY_BUFFER, kStreamVertices, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[kGroups + 2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, kStreamIndices, nullptr, GL_STREAM_DRAW);
    vertexLayout();

    const float colorA[4] = {0.6f, 0.6f, 0.6f, 0};
    const float colorB[4] = {0.4f, 0.4f, 0.4f, 1};
    const LVec3 light{0, 0.6f, -0.8f};
    LMat viewProj;
    // kView times kProjection in row-vector order, transposed so each of c4 to c7 holds one column
    // of the product.
    l3dMatMultiply(kView, kProjection, viewProj);
    LMat viewProjTransposed;
    l3dMatTranspose(viewProjTransposed, viewProj);

    // Kept across frames, so the loop stops allocating once these have grown.
    std::vector<std::pair<float, uint32_t>> groupOrder(kAlphaGroups);
    std::vector<std::pair<float, uint32_t>> triangleOrder(kTrianglesPerElement);
    std::vector<L3D_RENDERER_VERTEX> batchVertices;
    std::vector<uint16_t> batchIndices;
    GLintptr vertexOffset = 0;
    GLintptr indexOffset = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        // 0.125 × 255 rounds to 0x20, matching the renderer's 0xFF202020.
        glClearColor(0.125f, 0.125f, 0.125f, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glUseProgram(skinned);
        // 59 registers: c0 constants, c1 the light, c2 and c3 the colours, c4 to c7 the
        // view-projection, c8 to c10 the part matrix, then three per bone, so bone 15 ends at c58.
        float registers[kSkinnedRegisters][4] = {};
        const float c0[4] = {1, 0, 1, L3D_SHADER_BONE_SCALE};
        std::copy(c0, c0 + 4, registers[0]);
        const float c1[4] = {light.x, light.y, light.z, 0};
        std::copy(c1, c1 + 4, registers[1]);
        std::copy(colorA, colorA + 4, registers[2]);
        std::copy(colorB, colorB + 4, registers[3]);
        copyRows(registers + 4, viewProjTransposed, 4);
        for (uint32_t o = 0; o < kObjects; ++o) {
            const auto& matrices = scene.matrices[o];
            for (uint32_t q = 0; q < kGroups; ++q) {
                LMat bone;
                l3dMatTranspose(bone, matrices[0]);
                copyRows(registers + 8, bone, 3);
                for (uint32_t b = 0; b < kBones; ++b) {
                    // palette[b] is b + 1, so register block b holds matrix b + 1.
                    l3dMatTranspose(bone, matrices[scene.palette[b]]);
                    copyRows(registers + 11 + 3 * b, bone, 3);
                }
                glUniform4fv(skinnedConstants, kSkinnedRegisters, &registers[0][0]);
                // Same texture choice as the renderer side, (o + q) mod 4.
                glBindTexture(GL_TEXTURE_2D, textures[(o + q) % kTextures]);
                glBindVertexArray(arrays[q]);
                glDrawElements(GL_TRIANGLES, GLsizei(scene.groupIndices.size()), GL_UNSIGNED_SHORT, nullptr);
            }
        }

        // Blended groups far to near, each element's triangles far to near,
        // the four elements of a group in one batch.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(nolight);
        // Five registers for the unlit shader: c0 ends as (0, 1, 0, 0) once the initialiser's 1 is
        // overwritten; c1 to c4 hold the view-projection.
        float plain[5][4] = {{1, 0, 0, 0}};
        copyRows(plain + 1, viewProjTransposed, 4);
        plain[0][0] = 0;
        plain[0][1] = 1;
        glUniform4fv(nolightConstants, 5, &plain[0][0]);
        glBindTexture(GL_TEXTURE_2D, textures[kTextures]);
        glBindVertexArray(arrays[kGroups]);
        for (uint32_t g = 0; g < kAlphaGroups; ++g) {
            const LVec3& p = scene.groupPositions[g];
            // Squared distance from the eye at the origin. std::greater puts the farthest group
            // first and, on equal keys, the higher index first.
            groupOrder[g] = {p.x * p.x + p.y * p.y + p.z * p.z, g};
        }
        std::sort(groupOrder.begin(), groupOrder.end(), std::greater<>());
        for (const auto& [key, g] : groupOrder) {
            batchVertices.clear();
            batchIndices.clear();
            for (uint32_t e = g * kElementsPerGroup; e < (g + 1) * kElementsPerGroup; ++e) {
                const auto& vertices = scene.elementVertices[e];
                for (uint32_t t = 0; t < kTrianglesPerElement; ++t) {
                    LVec3 sum{0, 0, 0};
                    for (uint32_t k = 0; k < 3; ++k) {
                        const LVec3& v = vertices[scene.elementIndices[3 * t + k]].position;
                        sum = LVec3{sum.x + v.x, sum.y + v.y, sum.z + v.z};
                    }
                    // The sum of three vertices is three times the centroid, so its squared length
                    // is nine times the centroid's squared distance. The order is the same, with
                    // no division.
                    triangleOrder[t] = {sum.x * sum.x + sum.y * sum.y + sum.z * sum.z, t};
                }
                std::sort(triangleOrder.begin(), triangleOrder.end(), std::greater<>());
                // Each element's 60 vertices are appended whole and its indices shifted by base
                // (0, 60, 120 or 180), so a batch holds 240 vertices and 240 indices.
                const auto base = uint16_t(batchVertices.size());
                batchVertices.insert(batchVertices.end(), vertices.begin(), vertices.end());
                for (const auto& [triangleKey, t] : triangleOrder) {
                    for (uint32_t k = 0; k < 3; ++k)
                        batchIndices.push_back(uint16_t(scene.elementIndices[3 * t + k] + base));
                }
            }
            const auto vertexBytes = GLsizeiptr(batchVertices.size() * sizeof(L3D_RENDERER_VERTEX));
            const auto indexBytes = GLsizeiptr(batchIndices.size() * 2);
            // When either stream buffer lacks room, both get fresh storage and writing restarts at
            // offset 0, leaving the old storage for draws still in flight.
            if (vertexOffset + vertexBytes > kStreamVertices || indexOffset + indexBytes > kStreamIndices) {
                glBufferData(GL_ARRAY_BUFFER, kStreamVertices, nullptr, GL_STREAM_DRAW);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, kStreamIndices, nullptr, GL_STREAM_DRAW);
                vertexOffset = 0;
                indexOffset = 0;
            }
            glBufferSubData(GL_ARRAY_BUFFER, vertexOffset, vertexBytes, batchVertices.data());
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, indexOffset, indexBytes, batchIndices.data());
            // The index pointer is a byte offset into the element buffer. The base vertex is
            // vertexOffset counted in vertices, exact because every batch adds whole vertices.
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(batchIndices.size()), GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(indexOffset),
                                     GLint(vertexOffset / GLintptr(sizeof(L3D_RENDERER_VERTEX))));
            vertexOffset += vertexBytes;
            indexOffset += indexBytes;
        }
        cpu += threadSeconds() - start;
        glFinish();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    // glReadPixels returns rows bottom first, but coveredShare only counts, so row order does not
    // matter.
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    state.counters["covered"] = coveredShare(pixels.data(), kWidth * 4);

    glDeleteBuffers(1, &pixelStage);
    glDeleteBuffers(kGroups + 3, buffers);
    glDeleteVertexArrays(kGroups + 1, arrays);
    glDeleteProgram(skinned);
    glDeleteProgram(nolight);
    glDeleteTextures(kTextures + 1, textures);
}

// Wall time per frame including glFinish; cpu_ms reports the thread's own share.
BENCHMARK(BM_RendererFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
// Arg 0 uses the peer's pixel stage, arg 1 the graphics layer's.
BENCHMARK(BM_OpenGlFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
