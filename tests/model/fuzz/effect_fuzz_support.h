#pragma once

#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "model/effect/l3d_effect_manager.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/effect/effect_writer.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

// What the effect fuzz targets share: the files served from memory, a
// renderer that is not set up on a device (the effects need only its
// generator and its names) and its effect manager.
namespace effect_fuzz {

class MemoryPack : public LFmOverride {
public:
    bool IsDataExist(const char* name) override { return files.count(name) != 0; }
    bool OpenData(const char* path, dbtl::DData& stream, unsigned) override
    {
        const auto found = files.find(path);
        if (found == files.end())
            return false;
        const std::string& bytes = found->second;
        dbtl::rcptr<unsigned char> block;
        block.Alloc(bytes.size() + 1);
        std::memcpy(block.Get(), bytes.data(), bytes.size());
        return stream.OpenMemory(path, block, static_cast<std::int64_t>(bytes.size()), dbtl::DData::kRead);
    }

    std::map<std::string, std::string> files;
};

inline void Quiet(const char*, const char*) {}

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
        lErrSetMessageBoxHook(&Quiet);
        lErrSetMode(0);
        lLogSetThreshold(0);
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
