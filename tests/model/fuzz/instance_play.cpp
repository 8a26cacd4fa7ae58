// Loads arbitrary bytes as a model file, makes an object instance of it on a
// renderer on the fake graphics back end and plays every animation 120
// frames: slots, keys, morphs, part groups, events and texture animations.
#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "base/lerr/lexcept_game.h"
#include "model/instance/l3d_object_instance.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/effect/effect_renderer.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void Quiet(const char*, const char*) {}

constexpr std::uint32_t kFrames = 120;

tools::effect::HeadlessRenderer& Renderer()
{
    static tools::effect::HeadlessRenderer renderer;
    return renderer;
}

void Play(const dbtl::rcptr<L3DObjectData>& data)
{
    dbtl::rcptr<L3DObjectInstance> instance;
    Renderer().Get().CreateObjectInstance(instance, data, L3D_OBJINST_LOADCONTEXT{});
    for (auto at = data->anims.GetHeadPosition(); at != data->anims.GetEndPosition();
         at = data->anims.GetNextPosition(at)) {
        instance->SetAnim(instance->CreateAnimFromData(data->anims.GetAt(at)), true);
        for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
            instance->ForwardAnimFrame();
            if (frame == kFrames / 2)
                instance->ResetAnimFrame();
        }
    }
    instance->SetAnim({}, true);
    instance->ForwardAnimFrame();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    lErrSetMessageBoxHook(&Quiet);
    lErrSetMode(0);
    lLogSetThreshold(0);
    Renderer();
    dbtl::rcptr<unsigned char> block;
    block.Alloc(size + 1);
    std::memcpy(block.Get(), bytes, size);
    dbtl::DData stream;
    stream.OpenMemory("fuzz.dgo", block, static_cast<std::int64_t>(size), dbtl::DData::kRead);
    dbtl::rcptr<L3DObjectData> data;
    data.Create();
    try {
        data->Load(stream);
        Play(data);
    } catch (const LExceptGame&) {
    }
    return 0;
}
