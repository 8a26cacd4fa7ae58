#pragma once

#include "model/effect/l3d_effect_manager.h"

#include <cstring>
#include <deque>
#include <vector>

// Playing effects built by hand for the drawing tests: roots and parts with
// just the fields the draw reads, and the definition tables handed straight
// to a manager.

inline LMat effectIdentity() { return LMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

inline LMat effectTranslation(float x, float y, float z)
{
    LMat m = effectIdentity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

class EffectScene {
public:
    explicit EffectScene(L3DEffectManager& manager) : manager_(manager) {}

    // Image `index` of the table, grown as needed: the whole texture, pivot
    // at the centre, texture 0, blend kind 0.
    L3D_EFFECT_IMAGE& image(std::uint32_t index)
    {
        while (images_.size() <= index) {
            L3D_EFFECT_IMAGE fresh{};
            fresh.texRight = fresh.texBottom = 1;
            fresh.pivotX = fresh.pivotY = 0.5f;
            images_.push_back(fresh);
        }
        return images_[index];
    }

    void addModel(const std::vector<L3D_EFFECT_MODELVERTEX>& vertices, const std::vector<std::uint16_t>& indices)
    {
        L3D_EFFECT_MODEL model;
        model.vertexCount = std::uint32_t(vertices.size());
        model.vertices.Alloc(vertices.size());
        std::memcpy(model.vertices.Get(), vertices.data(), vertices.size() * sizeof(vertices[0]));
        model.indexCount = std::uint32_t(indices.size());
        model.indices.Alloc(indices.size());
        std::memcpy(model.indices.Get(), indices.data(), indices.size() * 2);
        models_.push_back(model);
    }

    // Textures and their six pairs each.
    void setTextures(const std::vector<dbtl::rcptr<L3DTexture>>& textures)
    {
        manager_.files.textureCount = std::uint32_t(textures.size());
        manager_.files.textures.Alloc(textures.size());
        for (std::uint32_t t = 0; t < textures.size(); ++t) {
            manager_.files.textures[t].texture = textures[t];
            for (std::uint32_t b = 0; b < L3D_EFFECT_BLEND_COUNT; ++b)
                manager_.files.textures[t].states[b] = L3D_EFFECT_DRAWSTATE{b, textures[t]->texture};
        }
    }

    // Hands the images and models to the manager.
    void install()
    {
        manager_.files.imageCount = std::uint32_t(images_.size());
        manager_.files.images.Alloc(images_.size());
        std::memcpy(manager_.files.images.Get(), images_.data(), images_.size() * sizeof(L3D_EFFECT_IMAGE));
        manager_.files.modelCount = std::uint32_t(models_.size());
        manager_.files.models.Alloc(models_.size());
        for (std::size_t i = 0; i < models_.size(); ++i) manager_.files.models[i] = models_[i];
    }

    // A playing effect whose root part sits at `world`; it becomes the
    // newest.
    L3D_EFFECT_WORKROOT& addRoot(const LMat& world = effectIdentity())
    {
        L3D_EFFECT_WORKROOT& root = roots_.emplace_back();
        std::memset(static_cast<void*>(&root), 0, sizeof root);
        resetPart(root.rootPart, world);
        root.scaleMatrix = effectIdentity();
        root.next = manager_.activeHead;
        manager_.activeHead = &root;
        return root;
    }

    // A part at the end of the root's draw list.
    L3D_EFFECT_WORKPART& addPart(L3D_EFFECT_WORKROOT& root, std::int32_t imageIndex, std::int32_t model,
                                 const LMat& world = effectIdentity())
    {
        L3D_EFFECT_WORKPART& part = parts_.emplace_back();
        resetPart(part, world);
        part.root = &root;
        part.image = imageIndex;
        part.model = model;
        L3D_EFFECT_WORKPART** link = &root.drawHead;
        while (*link) link = &(*link)->drawNext;
        *link = &part;
        return part;
    }

    // The manager forgets the hand-made effects, which it never owned.
    void forget() { manager_.activeHead = nullptr; }

    const std::vector<L3D_EFFECT_IMAGE>& images() const { return images_; }

private:
    static void resetPart(L3D_EFFECT_WORKPART& part, const LMat& world)
    {
        std::memset(static_cast<void*>(&part), 0, sizeof part);
        part.worldMatrix = world;
        part.scale = LVec3{1, 1, 1};
        part.rotation = LQuat{0, 0, 0, 1};
        for (float& c : part.drawColor) c = 1;
    }

    L3DEffectManager& manager_;
    std::vector<L3D_EFFECT_IMAGE> images_;
    std::vector<L3D_EFFECT_MODEL> models_;
    std::deque<L3D_EFFECT_WORKROOT> roots_;
    std::deque<L3D_EFFECT_WORKPART> parts_;
};
