// Events of object instances: timelines with jumps, texture sets and
// animations, sounds through a real sound-effect manager, collision
// switches and missing effect data.
#include "effect_test_support.h"
#include "instance_test_support.h"
#include "render/device/l3dtexture.h"
#include "tests/sound/lse_manager_probe.h"
#include "tests/sound/se_group_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using instance_test::InstanceTest;
using instance_test::JumpEvent;
using instance_test::Rig;
using instance_test::TexAnimEvent;
using tools::l3do::Event;
using tools::l3do::Model;

// Hands out one texture per name and remembers what was asked.
std::map<std::string, dbtl::rcptr<L3DTexture>>& Textures()
{
    // The map is static so FakeTextures, a plain function pointer, can reach it; SetUp and
    // TearDown clear it around each test.
    static std::map<std::string, dbtl::rcptr<L3DTexture>> textures;
    return textures;
}

void FakeTextures(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT&, const char* name, std::uint32_t)
{
    // operator[] inserts an empty pointer for a new name, so a test looking up a name never
    // requested gets an empty texture.
    dbtl::rcptr<L3DTexture>& texture = Textures()[name];
    // Created once per name, so every request for one name yields the same texture and tests can
    // compare pointers.
    if (!texture)
        texture.Create();
    out = texture;
}

class EventTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        Textures().clear();
        // Texture requests through this context go to FakeTextures.
        context.textureCallback = &FakeTextures;
    }
    void TearDown() override
    {
        InstanceTest::TearDown();
        Textures().clear();
    }

    // The first material group of part 0, the one the texture events below act on.
    static L3D_PARTINST_MAT& Skin(L3DObjectInstance& instance) { return PartOf(instance, 0).matGroups[0]; }
};

TEST_F(EventTest, ASelfJumpingTimelineRunsItsFrameOnceAStep)
{
    Model model = Rig();
    model.events = {JumpEvent(2, 2)};
    const auto instance = Make(model);
    // Frame 1, then frame 2 jumps back to itself: the landing waits for the
    // next step, which runs frame 2 again, and so on.
    for (int i = 0; i < 5; ++i) {
        instance->ForwardAnimFrame();
        // The position is the same after every step, so the jump onto its own frame neither stalls
        // nor runs ahead.
        EXPECT_EQ(instance->residentEvents.position.frame, 1);
        EXPECT_EQ(instance->residentEvents.position.next, 0u);
    }
}

TEST_F(EventTest, ATextureAnimationScrollsAndRestartsInsteadOfPilingUp)
{
    Model model = Rig();
    model.events = {TexAnimEvent(0)};
    auto instance = Make(model);
    // Source u of the third vertex is 0.25; the largest u is 0.5, so the
    // scroll period is 3; the creating frame showed offset 0.
    for (const float offset : {0.25f, 0.5f, 0.0f, 0.25f}) {
        instance->ForwardAnimFrame();
        // Offsets advance by 0.25 a step and wrap after 0.5 back to 0.
        EXPECT_FLOAT_EQ(Skin(*instance).vertices[2].u, 0.25f + offset);
        EXPECT_EQ(Skin(*instance).flags & 0x1b, 0x1bu);
    }
    // A jump back to the first frame runs the texture-animation event again on every pass; the ten
    // steps check that it replaces its running scroll rather than adding one.
    model.events.push_back(JumpEvent(1, 0));
    instance = Make(model);
    for (int i = 0; i < 10; ++i)
        instance->ForwardAnimFrame();
    EXPECT_EQ(instance->texAnims.size(), 1u);
    // A reset drops the running scroll.
    instance->ResetAnimFrame();
    EXPECT_TRUE(instance->texAnims.empty());
}

TEST_F(EventTest, ATextureSetMapsOneAreaOntoAnotherWithItsTexture)
{
    Model model = Rig();
    model.texAreas = {{"from", "Body", "skin", "body.png", 0, 0, 0.5f, 0.5f},
                      {"to", "Body", "skin", "alt.png", 0.5f, 0.5f, 0.5f, 0.5f}};
    Event set;
    set.kind = 0;
    set.frame = 1;
    // Upper-case FROM still finds the area named from, as the event is not dropped.
    set.areaA = "FROM";
    set.areaB = "to";
    model.anims[0].events = {set};
    const auto instance = Make(model);
    instance->SetAnim(instance->CreateAnim("Walk"), true);
    // The first step after SetAnim still shows the old texture; only later steps carry the set.
    instance->ForwardAnimFrame();
    EXPECT_NE(Skin(*instance).baseTexture, Textures()["alt.png"]);
    for (int i = 0; i < 2; ++i) {
        instance->ForwardAnimFrame();
        EXPECT_EQ(Skin(*instance).baseTexture, Textures()["alt.png"]);
        // u 0.25 lies in the area from at (0, 0); moved into the area to, offset by 0.5 in u, it
        // becomes 0.75.
        EXPECT_FLOAT_EQ(Skin(*instance).vertices[2].u, 0.75f);
        EXPECT_FLOAT_EQ(Skin(*instance).vertices[2].v, 0.6f);
        EXPECT_TRUE(Skin(*instance).flags & L3D_PARTMAT_UV_CHANGED);
    }
    // Clearing the animation undoes the set entirely.
    instance->SetAnim({}, true);
    EXPECT_EQ(Skin(*instance).baseTexture, Textures()["body.png"]) << "no animation: the material's own texture";
    EXPECT_FLOAT_EQ(Skin(*instance).vertices[2].u, 0.25f) << "and the coordinates of the part data";
}

TEST_F(EventTest, EventsOnMissingAreasOrPartsAreDropped)
{
    Model model = Rig();
    Event set;
    set.kind = 0;
    set.areaA = "nowhere";
    set.areaB = "nowhere";
    Event anim = TexAnimEvent(0);
    anim.part = "Tail";
    model.events = {set, anim, JumpEvent(5, 0)};
    const auto instance = Make(model);
    // The set on unknown areas and the texture animation on the absent part Tail are dropped,
    // leaving only the jump.
    EXPECT_EQ(instance->residentEvents.count, 1u);
    EXPECT_EQ(instance->residentEvents.events[0].kind, L3D_EVENT_GOFRAME);
}

TEST_F(EventTest, CollisionSwitchesEnableOrDisableTheirGroup)
{
    Model model = Rig();
    model.events.resize(2);
    model.events[0].kind = 4;
    model.events[0].frame = 1;
    model.events[0].collGroup = "FIXED";
    // switchBits 2 disables the group; at frame 2, bits 3 set both and bit 0 prevails, enabling it
    // again.
    model.events[0].switchBits = 2;
    model.events[1] = model.events[0];
    model.events[1].frame = 2;
    model.events[1].switchBits = 3;
    const auto instance = Make(model);
    instance->ForwardAnimFrame();
    EXPECT_EQ(instance->bounds[1].radius, 0.0f) << "disabled";
    instance->ForwardAnimFrame();
    EXPECT_EQ(instance->bounds[1].radius, 1.0f) << "bit 0 wins over bit 1";

    // An unknown group name is a fatal error while events are built, not when they run.
    model.events[0].collGroup = "fixed2";
    EXPECT_EQ(FatalOf([&] { Make(model); }), "[L3DAnimInstance::__CreateEvents] setcollのnameが異常");
}

TEST_F(EventTest, MissingEffectDataIsRefusedWhenTheEventIsBuilt)
{
    Model model = Rig();
    model.events.resize(1);
    model.events[0].kind = 3;
    EXPECT_EQ(FatalOf([&] { Make(model); }), "[L3DAnimInstance::__CreateEvents] エフェクトデータが存在しない");
    // With an nnid set the message adds its name in brackets.
    context.nnid = Renderer().AddNnid("rig");
    EXPECT_EQ(FatalOf([&] { Make(model); }), "[L3DAnimInstance::__CreateEvents] エフェクトデータが存在しない(rig)");
}

TEST_F(EventTest, SoundsPlayFromTheInstanceAndStopWithIt)
{
    Put("se/tone.wav", ToneWave(100000, 1000));
    Put("se/g.prp", StopToneGroup());
    const LSeGroupHandle group = Se().LoadGroup("se/g", 0);

    Model model = Rig();
    model.events.resize(2);
    model.events[0].kind = 1;
    model.events[0].part = "Body";
    model.events[0].bone = "arm";
    model.events[1] = model.events[0];
    model.events[1].group = 1; // past the instance's groups: silent
    auto instance = Make(model);
    EXPECT_EQ(LSeManagerProbe(Se()).GetPlayingCount(), 0u);

    // The instance takes its own load of the group, raising its count from 1 to 2; handing it the
    // same groups again keeps that one load.
    const dbtl::DArray<LSeGroupHandle> groups = SeGroups({group});
    instance->SetSeGroups(groups);
    EXPECT_EQ(LSeManagerProbe(Se()).GetGroupLoads(group), 2u);
    instance->SetSeGroups(groups);
    EXPECT_EQ(LSeManagerProbe(Se()).GetGroupLoads(group), 2u) << "the same groups again keep their count";

    // Of the two sound events only the first makes a voice, so after a reset and one step exactly
    // one plays.
    instance->ResetAnimFrame();
    instance->ForwardAnimFrame();
    EXPECT_EQ(LSeManagerProbe(Se()).GetPlayingCount(), 1u);
    EXPECT_EQ(LSeManagerProbe(Se()).GetBoundCount(instance.Get()), 1u);
    const void* key = instance.Get();
    // Releasing the instance unbinds its voice, stops it and gives back its load of the group, 2
    // down to 1.
    instance.Release();
    EXPECT_EQ(LSeManagerProbe(Se()).GetBoundCount(key), 0u);
    EXPECT_EQ(LSeManagerProbe(Se()).GetPlayingCount(), 0u)
        << "a voice that stops with its owner ends with the instance";
    EXPECT_EQ(LSeManagerProbe(Se()).GetGroupLoads(group), 1u);
}

TEST_F(EventTest, EffectsStartedByEventsEndWithTheInstanceTheyFollow)
{
    L3DEffectManager& effects = *l3dGetEffectManager(Renderer());
    Put("effect/effdef.dat", tools::effect::WriteDefinition(effect_test::StandardDefinition()));
    effects.SetProp(lfmCurrentPack, "effect/effdef");
    Put("effect/effdata.dat", tools::effect::WriteEffects(effect_test::File(
                                  {effect_test::R(effect_test::P({}), {}, EFFECT_OWNED | EFFECT_FOLLOW)})));
    const dbtl::rcptr<L3D_EFFECT_DATA> data = effects.LoadData(Renderer().systemName, lfmCurrentPack, "effect/effdata");
    ASSERT_TRUE(data);

    Model model = Rig();
    model.events.resize(1);
    model.events[0].kind = 2;
    model.events[0].frame = 1;
    model.events[0].followPart = "Body";
    model.events[0].followBone = "tail";
    model.events[0].scale = {1, 1, 1};
    model.events[0].rotation = {0, 0, 0, 1};
    auto instance = Make(model);
    // Building the instance picks up the effect data loaded above as its shared data.
    EXPECT_EQ(instance->sharedEffects, data);
    // No effect runs until the event's frame is stepped into.
    EXPECT_EQ(effects.activeHead, nullptr);
    instance->ForwardAnimFrame();
    ASSERT_NE(effects.activeHead, nullptr);
    EXPECT_EQ(effects.keyCount, 1u);
    // Releasing the instance ends the owned effect and drops its follow key.
    instance.Release();
    EXPECT_EQ(effects.keyCount, 0u) << "nothing follows the freed placements";
    EXPECT_EQ(effects.activeHead, nullptr) << "an owned effect ends with its owner";
}

} // namespace
