// Loads arbitrary bytes as the effect definition file; a file that loads
// has every model index followed.
#include "tests/model/fuzz/effect_fuzz_support.h"

namespace {

volatile float sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    effect_fuzz::World world;
    world.Put("effdef.dat", bytes, size);
    try {
        world.manager.SetProp(world.packNumber, "effdef");
    } catch (const LExceptGame&) {
        return 0;
    }
    L3DEffectManager& manager = world.manager;
    for (std::uint32_t m = 0; m < manager.files.modelCount; ++m) {
        const L3D_EFFECT_MODEL& model = manager.files.models[m];
        for (std::uint32_t i = 0; i < model.indexCount; ++i)
            sink = sink + model.vertices[model.indices[i]].u;
    }
    for (std::uint32_t i = 0; i < manager.files.imageCount; ++i)
        sink = sink + manager.files.images[i].color[0];
    return 0;
}
