#pragma once

// Object instances of models written by our model writer, made through a
// renderer on the fake graphics back end with a real sound-effect manager.
#include "model/instance/l3d_object_instance.h"
#include "model/se/l3d_se_manager.h"
#include "model_test_support.h"
#include "render/renderer/l3d_renderer.h"
#include "tests/base/error_capture.h"
#include "tests/sound/sound_pack.h"
#include "tools/effect/effect_renderer.h"
#include "tools/l3do/l3do_compile.h"
#include "tools/l3do/l3do_writer.h"

#include <functional>
#include <memory>
#include <string>

namespace instance_test {

using namespace tools::l3do;

// Part "Body": one triangle of material "skin" (texture coordinates (0, 0),
// (0.5, 0), (0.25, 0.1); heights 0, 0, 2), morph map "smile" moving corner 1,
// bones root (pivot (0, 1, 0)) with child arm (pivot (1, 1, 0)) and tail.
// Part "Head" without geometry. Part group "all": Body at the root, Head
// from Body's arm. Collision groups "fixed" (type 1, sphere (0, 1, 0) r 1)
// and "hand" (type 3, on the arm, r 0.5). Animation "Walk" (part group 1,
// end 20, Body moving x 0 -> 10 over frames 0 to 10) and "Still" (no part
// group). Every part and bone has a track in every animation.
inline Model Rig()
{
    Model model;
    model.name = "rig";
    Part body;
    body.name = "Body";
    body.colors = {0xFFFFFFFF};
    body.texcoords = {{0, 0}, {0.5f, 0}, {0.25f, 0.1f}};
    MatGroup group;
    group.materialName = "skin";
    group.textureName = "body.png";
    group.primitiveCount = 1;
    group.indices = {0, 1, 2};
    group.corners = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 2}};
    group.positions = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    group.normals = {{0, 1, 0}};
    body.matGroups = {group};
    body.morphMaps = {{"smile", {{0, 1, {1, 1, 1}, {0, 0, 1}}}}};
    Bone root{"root", "", {0, 1, 0}, {}, {}};
    root.children = {Bone{"arm", "", {1, 1, 0}, {}, {}}};
    body.bones = {root, Bone{"tail", "", {0, -1, 0}, {}, {}}};
    Part head;
    head.name = "Head";
    model.parts = {body, head};
    CompileRuntimeGroups(model);
    model.partGroups = {{"all", {{1, 0, 0, {}, {}}, {2, 1, 2, {}, {}}}}};
    model.collGroups = {{"fixed", "", 1, 1, {{0, 0, {0, 1, 0}, 1}}}, {"hand", "", 3, 1, {{1, 2, {0, 0, 0}, 0.5f}}}};
    Anim walk;
    walk.name = "Walk";
    walk.endFrame = 20;
    walk.partGroup = 1;
    walk.tracks = {{1, 0, {{0, 0, {0, 0, 0}}, {10, 0, {10, 0, 0}}}, {}}, {1, 1, {}, {}}, {1, 2, {}, {}},
                   {1, 3, {}, {}}, {2, 0, {}, {}}};
    Anim still = walk;
    still.name = "Still";
    still.partGroup = 0;
    model.anims = {walk, still};
    return model;
}

inline Event TexAnimEvent(std::uint32_t frame)
{
    Event event;
    event.kind = 6;
    event.frame = frame;
    event.part = "Body";
    event.material = "skin";
    event.scrollOn = 1;
    event.scrollStepU = 0.25f;
    event.scrollLimitU = 1;
    return event;
}

inline Event JumpEvent(std::uint32_t frame, std::uint32_t target)
{
    Event event;
    event.kind = 5;
    event.frame = frame;
    event.target = target;
    return event;
}

// The fatal message of a call, or "none" when it returns.
inline std::string FatalOf(const std::function<void()>& call)
{
    ErrorCapture capture;
    try {
        call();
    } catch (const LExceptGame&) {
        const std::string& shown = ErrorCapture::boxes().back();
        return shown.substr(shown.find(": ") + 2);
    }
    return "none";
}

class InstanceTest : public SoundPackTest {
protected:
    void SetUp() override
    {
        SoundPackTest::SetUp();
        headless = std::make_unique<tools::effect::HeadlessRenderer>();
        Renderer().seManager.Create<L3DSeManager>(dbtl::rcptr<dbtl::DsndManager>::Unowned(&sound), 60.0f);
        Se()._ReserveTypeSetting();
    }

    void TearDown() override
    {
        headless.reset();
        SoundPackTest::TearDown();
    }

    L3DRenderer& Renderer() { return headless->Get(); }
    LSeManager& Se() { return *l3dGetSeManager(Renderer()); }

    dbtl::rcptr<L3DObjectInstance> Make(const Model& model)
    {
        dbtl::rcptr<L3DObjectInstance> instance;
        Renderer().CreateObjectInstance(instance, LoadModel(WriteModel(model, kLatestVersion)), context);
        return instance;
    }

    static L3DPartInstance& PartOf(L3DObjectInstance& instance, std::uint32_t n) { return *instance.partTable[n]; }

    std::unique_ptr<tools::effect::HeadlessRenderer> headless;
    L3D_OBJINST_LOADCONTEXT context;
};

} // namespace instance_test
