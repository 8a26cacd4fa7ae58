#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/device/l3dbuffer.h"
#include "render/device/l3ddevice.h"
#include "render/renderer/l3d_renderer.h"

// Parts and instances of the tests' own, standing in for the model library's:
// everything a part hands the renderer lives in plain vectors here.

inline LMat identityMatrix()
{
    return LMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

inline LMat translationMatrix(float x, float y, float z)
{
    LMat m = identityMatrix();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// A material group of a test part with its material.
struct TestGroup {
    uint32_t flags = 0;
    uint32_t primitiveType = D3DPT_TRIANGLELIST;
    std::vector<L3D_RENDERER_VERTEX> vertices;
    std::vector<uint16_t> indices;
    uint32_t weights = 0;
    std::vector<uint32_t> palette;
    LVec3 centre{};
    dbtl::rcptr<L3DTexture> texture;
    dbtl::rcptr<L3DTexture> texture2;
    L3D_ANIMINST_MAT material;
    bool hasMaterial = true;
    dbtl::rcptr<L3DVBuffer> vertexBuffer;
    dbtl::rcptr<L3DIBuffer> indexBuffer;

    // Buffers of the vertices and indices, as parts make them on devices
    // with vertex shaders.
    void makeBuffers(L3DDevice& device)
    {
        device.CreateVBuffer(vertexBuffer, vertices.data(), uint32_t(vertices.size() * sizeof(L3D_RENDERER_VERTEX)));
        device.CreateIBuffer(indexBuffer, indices.data(), uint32_t(indices.size() * sizeof(uint16_t)));
    }
};

// The option of a kind with its defaults; fill its fields through the
// returned pointer.
template <class Option>
Option* setOption(TestGroup& group, uint32_t blend = 0, float outline = 0)
{
    dbtl::rcptr<Option> option;
    option.Create();
    option->kind = Option::kKind;
    option->flag = blend;
    option->value = outline;
    group.material.option = option;
    return option.Get();
}

class TestPart : public L3DRendererPart {
public:
    explicit TestPart(std::string partName = "body") : name(std::move(partName)) {}

    bool _IsHidden() const override { return hidden; }
    const char* _GetName() const override { return name.c_str(); }
    const LMat* _GetMatrices(uint32_t& count) const override
    {
        count = uint32_t(matrices.size());
        return matrices.data();
    }
    uint32_t _GetMatGroupCount() const override { return uint32_t(groups.size()); }
    void _FillMatGroup(uint32_t index, L3D_RENDERER_MATGROUP& out) const override
    {
        const TestGroup& g = *groups[index];
        out.flags = g.flags;
        out.primitiveType = g.primitiveType;
        out.primitiveCount = uint32_t(g.indices.size() / 3);
        out.indices = g.indices.data();
        out.vertexBuffer = g.vertexBuffer.Get();
        out.indexBuffer = g.indexBuffer.Get();
        out.vertices = g.vertices.data();
        out.vertexCount = uint32_t(g.vertices.size());
        out.weights = g.weights;
        out.paletteCount = uint32_t(g.palette.size());
        out.palette = g.palette.data();
        out.centre = g.centre;
        out.texture = g.texture.Get();
        out.texture2 = g.texture2.Get();
        out.material = g.hasMaterial ? &g.material : nullptr;
    }

    // A group of `vertices` with one triangle per three of them.
    TestGroup& addGroup(std::vector<L3D_RENDERER_VERTEX> vertices)
    {
        auto group = std::make_unique<TestGroup>();
        group->vertices = std::move(vertices);
        for (size_t i = 0; i + 2 < group->vertices.size(); i += 3) {
            for (size_t k = 0; k < 3; ++k) group->indices.push_back(uint16_t(i + k));
        }
        groups.push_back(std::move(group));
        return *groups.back();
    }

    std::string name;
    bool hidden = false;
    std::vector<LMat> matrices{identityMatrix()};
    std::vector<std::unique_ptr<TestGroup>> groups;
};

// The model library's instance as the renderer sees it.
class L3DObjectInstance : public L3DRendererInstance {
public:
    void _Release() override { released = true; }
    uint32_t _GetPartCount() const override { return uint32_t(parts.size()); }
    L3DRendererPart& _GetPart(uint32_t index) override { return *parts[index]; }

    std::vector<TestPart*> parts;
    bool released = false;
};

// A vertex at (x, y, z) of colour `color`, facing -z.
inline L3D_RENDERER_VERTEX testVertex(float x, float y, float z, uint32_t color = 0xFFFFFFFF)
{
    L3D_RENDERER_VERTEX v{};
    v.position = LVec3{x, y, z};
    v.normal = LVec3{0, 0, -1};
    v.color = color;
    return v;
}
