// Loads arbitrary bytes as an effect file over a fixed definition; a file
// that loads has every event of every part read.
#include "tests/model/fuzz/effect_fuzz_support.h"

namespace {

volatile std::uint32_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    effect_fuzz::World world;
    world.Put("effdef.dat", effect_fuzz::Definition());
    world.Put("effdata.dat", bytes, size);
    try {
        world.manager.SetProp(world.packNumber, "effdef");
        const dbtl::rcptr<L3D_EFFECT_DATA> data =
            world.manager.LoadData(world.renderer.systemName, world.packNumber, "effdata");
        for (std::uint32_t r = 0; r < data->rootCount; ++r) {
            const L3D_EFFECT_ROOTDEF& root = data->roots[r];
            for (std::uint32_t p = 0; p <= root.partCount; ++p) {
                const L3D_EFFECT_PARTDEF& part = p == root.partCount ? root.rootPart : root.parts[p];
                for (std::uint32_t e = 0; e < part.eventCount; ++e)
                    sink = sink + part.events[e].type + part.events[e].slots[L3D_EFFECT_EVENT_SLOTS - 1];
            }
        }
    } catch (const LExceptGame&) {
    }
    return 0;
}
