// Loads arbitrary bytes as an effect file over a fixed definition and plays
// every root of it for 300 frames, with an owner that follows, trail ends,
// a hold and a release of the owner on the way.
#include "tests/model/fuzz/effect_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    effect_fuzz::World world;
    world.Put("effdef.dat", effect_fuzz::Definition());
    world.Put("effdata.dat", bytes, size);
    L3D_PLACEMENT owner{};
    owner.rotation = LQuat{0, 0, 0, 1};
    L3D_PLACEMENT trailEnd{};
    try {
        L3DEffectManager& manager = world.manager;
        manager.SetProp(world.packNumber, "effdef");
        const dbtl::rcptr<L3D_EFFECT_DATA> data = manager.LoadData(world.renderer.systemName, world.packNumber, "effdata");
        for (std::uint32_t r = 0; r < data->rootCount; ++r)
            manager.Play(data.Get(), r, r % 3, r % 2 ? 200 : L3D_EFFECT_LIFE_UNLIMITED, LVec3{1, 2, 3},
                         LQuat{0, 0, 0, 1}, LVec3{1, 1, 1}, &owner, &owner, &owner, &trailEnd);
        for (int frame = 0; frame < 300; ++frame) {
            owner.position.x = static_cast<float>(frame);
            trailEnd.position.y = static_cast<float>(frame);
            if (frame == 100)
                manager.HoldAll(5);
            if (frame == 200)
                manager.ReleaseKey(&owner);
            manager.Task();
        }
    } catch (const LExceptGame&) {
    }
    return 0;
}
