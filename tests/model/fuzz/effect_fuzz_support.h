#pragma once

#include "tests/base/memory_pack.h"
#include "base/dbtl/ddata.h"
#include "base/pack/lfm.h"
#include "model/effect/l3d_effect_manager.h"
#include "render/renderer/l3d_renderer.h"
#include "tests/model/fuzz/model_fuzz_support.h"
#include "tools/effect/effect_writer.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

// What the effect fuzz targets share: the files served from memory, a
// renderer that is not set up on a device (the effects need only its
// generator and its names) and its effect manager.
namespace effect_fuzz {

// A definition whose tables every event check can be tested against: eight
// images over two textures and two small models.
inline std::string Definition()
{
    tools::effect::Definition definition;
    definition.textures = {1, 0};
    definition.images.resize(8);
    tools::effect::Model model;
    model.vertices.resize(4);
    model.indices = {0, 1, 2, 2, 1, 3};
    definition.models = {model, model};
    return tools::effect::WriteDefinition(definition);
}

class World {
public:
    World()
    {
        model_fuzz::Silence();
        lfmTerm();
        pack.Create();
        lfmRegistOverride(pack);
        packNumber = lfmRegistPack("");
        renderer.random.Seed(1);
        renderer.systemName = renderer.AddNnid("system");
        manager.Create(renderer);
    }
    ~World()
    {
        manager._Release();
        lfmTerm();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Put(const char* name, const std::uint8_t* bytes, std::size_t size)
    {
        pack->files[name] = std::string(reinterpret_cast<const char*>(bytes), size);
    }
    void Put(const char* name, const std::string& bytes) { pack->files[name] = bytes; }

    dbtl::rcptr<MemoryPack> pack;
    int packNumber = 0;
    L3DRenderer renderer;
    L3DEffectManager manager;
};

} // namespace effect_fuzz
