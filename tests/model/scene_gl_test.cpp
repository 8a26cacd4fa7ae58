// A whole scene from the procedural builders on headless OpenGL: a stage and
// two figures on one renderer play every animation with their events
// (effects drawn, sounds mixed), drawn every tenth frame; their collision
// bounds, hit window and colours are checked on the way, and the frames
// read back hash the same on a second run.
#include "model/effect/l3d_effect_manager.h"
#include "model/effect/l3d_effect_texture.h"
#include "model/instance/l3d_object_instance.h"
#include "model/l3d_model_makers.h"
#include "model/se/l3d_se_manager.h"
#include "tests/base/error_capture.h"
#include "tests/platform/d3d/d3d9_read_back.h"
#include "tests/render/renderer/l3d_renderer_gl_fixture.h"
#include "tests/sound/lse_manager_probe.h"
#include "tests/sound/sound_pack.h"
#include "tools/effect/effect_writer.h"
#include "tools/modelgen/effects.h"
#include "tools/modelgen/humanoid.h"
#include "tools/modelgen/model_builder.h"
#include "tools/modelgen/stage.h"
#include "tools/prp/prp_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using tools::modelgen::BmpBytes;
using tools::modelgen::BuildEffects;
using tools::modelgen::BuildHumanoid;
using tools::modelgen::BuildStage;
using tools::modelgen::EffectSet;
using tools::modelgen::Generated;
using tools::modelgen::HumanoidOptions;
using tools::modelgen::StageOptions;
using tools::modelgen::WriteCompiledModel;

// Side of the square render target in pixels, handed to the fixture.
constexpr std::uint32_t kSize = 64;
// Each animation runs 300 steps, and every 10th step is drawn, read back and hashed.
constexpr std::uint32_t kFramesPerAnim = 300;
constexpr std::uint32_t kDrawEvery = 10;
// Scales the bound checks: the body radius must lie between 0.36 and 1.8.
constexpr float kHeight = 1.8f;
// Figure 0 plays kAnims[a] and figure 1 plays kAnims[(a + 2) % 6]; for example, a = 4 pairs damage
// with idle.
const char* const kAnims[] = {"idle", "walk", "attack", "shot", "damage", "down"};
constexpr std::size_t kAnimCount = sizeof kAnims / sizeof kAnims[0];

// The models' textures are looked up beside them in the pack.
void FindTexture(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT& context, const char* name,
                 std::uint32_t mipmap)
{
    // The "scene/" prefix matches the path putModel stores textures under, and any nonzero mipmap
    // becomes true.
    const std::string path = std::string("scene/") + name;
    context.renderer->GetTexture(out, path.c_str(), lfmCurrentPack, mipmap != 0);
}

// The view from `eye` towards `target`, y up, looking along +z in view space.
LMat LookAt(const LVec3& eye, const LVec3& target)
{
    // The columns of the upper 3×3 are right, up and forward, and the last row holds minus their
    // dot products with the eye, so the eye maps to the origin; right = world up × forward gives a
    // left-handed frame, and up needs no normalising because forward and right are unit and
    // orthogonal.
    const auto dot = [](const LVec3& a, const LVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const auto cross = [](const LVec3& a, const LVec3& b) {
        return LVec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    LVec3 forward;
    l3dVec3Normalize(LVec3{target.x - eye.x, target.y - eye.y, target.z - eye.z}, forward);
    LVec3 right;
    l3dVec3Normalize(cross(LVec3{0, 1, 0}, forward), right);
    const LVec3 up = cross(forward, right);
    return LMat{{{right.x, up.x, forward.x, 0},
                 {right.y, up.y, forward.y, 0},
                 {right.z, up.z, forward.z, 0},
                 {-dot(right, eye), -dot(up, eye), -dot(forward, eye), 1}}};
}

// Left-handed perspective looking along +z, near 0.1, far 50.
LMat Perspective(float scale)
{
    const float nearest = 0.1f;
    const float farthest = 50.0f;
    // With w = z, this depth and the -near × depth in the last row send z = 0.1 to 0 and z = 50 to
    // 1: (50 × depth − 0.1 × depth) / 50 = depth × 49.9 / 50 = 1.
    const float depth = farthest / (farthest - nearest);
    return LMat{{{scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, depth, 1}, {0, 0, -nearest * depth, 0}}};
}

// FNV-1a over each word's four bytes, low byte first, chaining from the hash passed in, so frames
// hashed in order fold into one value.
std::uint64_t Fnv(std::uint64_t hash, const std::vector<std::uint32_t>& words)
{
    for (std::uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (word >> shift) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

// The two group pointers point into the instance's own collision group list, as found by group().
struct Figure {
    dbtl::rcptr<L3DObjectInstance> instance;
    L3DCollGroupInstance* body = nullptr;
    L3DCollGroupInstance* attack = nullptr;
    // Used as the shift that isCloth reads the cloth channel with.
    int channel = 0; // 16 red, 8 green: the cloth's colour
    // The base x the figure slides about each step.
    float x = 0;
};

// What one run saw.
struct RunResult {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    // Per figure, the steps of its attack animation (1 = the first) after
    // which its attack group was on.
    std::set<std::uint32_t> attackOn[2];
    // Counts the steps on which either figure's attack group was on while it played anything other
    // than attack.
    std::uint32_t attackOnOutsideAttack = 0;
    std::uint32_t drawsWithEffects = 0;
    // The largest number of playing voices seen after any step's effect task.
    std::uint32_t mostVoices = 0;
    // Set once any pumped left-channel sample is nonzero.
    bool heard = false;
};

class SceneGlTest : public L3DGlRendererFixture {
protected:
    SceneGlTest() : L3DGlRendererFixture(kSize) {}

    // Order matters: the sound driver and manager exist before the pack is registered, the SE
    // manager is attached only once the fixture has made the renderer, and the content is written
    // into the pack before loadShared reads it.
    void SetUp() override
    {
        dsound::SelectSoundDriver(driver);
        ASSERT_TRUE(sound.Create(SoundWindow()));
        // Terminating first drops any packs left over from an earlier test before this pack is
        // registered as the override.
        lfmTerm();
        pack.Create();
        lfmRegistOverride(pack);
        lfmCurrentPack = lfmRegistPack("");
        l3dRegisterModelMakers();
        l3dInstallRendererTextureGetter();
        L3DGlRendererFixture::SetUp();
        if (skippedOrFailed()) return;
        renderer->seManager.Create<L3DSeManager>(dbtl::rcptr<dbtl::DsndManager>::Unowned(&sound), 60.0f);
        l3dGetSeManager(*renderer)->_ReserveTypeSetting();
        writeContent();
        if (skippedOrFailed()) return;
        loadShared();
    }

    void TearDown() override
    {
        // Released while the renderer the fixture tears down next still exists.
        effectData.Release();
        L3DGlRendererFixture::TearDown();
        l3dSetEffectTextureGetter(nullptr);
        l3dUnregisterModelMakers();
        lfmTerm();
        dsound::SelectSoundDriver(nullptr);
    }

    void put(const std::string& name, const std::string& bytes) { pack->files[name] = bytes; }

    void putModel(const Generated& generated, const std::string& name)
    {
        // Textures go in as .bmp and the model as .dgo under "scene/", the paths FindTexture and
        // load look them up by.
        for (const auto& [texture, picture] : generated.textures) put("scene/" + texture + ".bmp", BmpBytes(picture));
        put("scene/" + name + ".dgo", WriteCompiledModel(generated.model));
    }

    // The stage, two figures told apart by their cloth, the effects they
    // start, and a sound group of four tones.
    void writeContent()
    {
        StageOptions stage;
        putModel(BuildStage(stage), "stage");
        HumanoidOptions figure;
        // Both figures get the same options except name and cloth; the cloth colours are what
        // isCloth tells them apart by.
        figure.weapon = true;
        figure.blink = true;
        figure.name = "red";
        figure.cloth = {220, 30, 30};
        putModel(BuildHumanoid(figure), "red");
        figure.name = "green";
        figure.cloth = {30, 220, 30};
        putModel(BuildHumanoid(figure), "green");

        // The effect textures are numbered effdef0.bmp, effdef1.bmp and so on, beside the
        // definition that loadShared's SetProp reads as "scene/effdef".
        const EffectSet effects = BuildEffects(0, 3);
        for (std::size_t i = 0; i < effects.textures.size(); ++i)
            put("scene/effdef" + std::to_string(i) + ".bmp", BmpBytes(effects.textures[i]));
        put("scene/effdef.dat", tools::effect::WriteDefinition(effects.definition));
        put("scene/effdata.dat", tools::effect::WriteEffects(effects.effects));

        const riff::Bytes tone = ToneWave(4000, 3000);
        put("se/tone.wav", std::string(tone.begin(), tone.end()));
        tools::PrpWriter writer;
        std::string error;
        for (std::uint32_t n = 0; n < 4; ++n)
            ASSERT_TRUE(writer.Add({n, "tone", {}}, error)) << error;
        put("se/figure.prp", writer.Build());
    }

    // The effect tables and file under the models' directory, and the
    // sound group the figures and the effects play from.
    void loadShared()
    {
        L3DEffectManager& effects = *l3dGetEffectManager(*renderer);
        effects.SetProp(lfmCurrentPack, "scene/effdef");
        // The same directory id serves the effect data here and every model's load context in
        // load.
        nnid = renderer->AddNnid("scene/");
        effectData = effects.LoadData(nnid, lfmCurrentPack, "scene/effdata");
        groups.count = 1;
        groups.items.Alloc(1);
        // One group from se/figure, shared by the effects here and by each figure through
        // SetSeGroups in run.
        groups.items[0] = l3dGetSeManager(*renderer)->LoadGroup("se/figure", 0);
        effects.SetSeGroups(effectData.Get(), groups);
    }

    dbtl::rcptr<L3DObjectInstance> load(const char* name)
    {
        dbtl::rcptr<L3DObjectData> data;
        data.Create();
        dbtl::DData stream;
        lfmOpenPackData(lfmCurrentPack, stream, (std::string("scene/") + name + ".dgo").c_str());
        data->Load(stream);
        L3D_OBJINST_LOADCONTEXT context;
        context.textureCallback = &FindTexture;
        context.nnid = nnid;
        context.renderer = renderer.get();
        dbtl::rcptr<L3DObjectInstance> instance;
        renderer->CreateObjectInstance(instance, data, context);
        return instance;
    }

    // Linear search by name; a missing group gives nullptr, which run checks before going on.
    static L3DCollGroupInstance* group(L3DObjectInstance& instance, const char* name)
    {
        for (auto at = instance.collGroups.GetHeadPosition(); at != instance.collGroups.GetEndPosition();
             at = instance.collGroups.GetNextPosition(at)) {
            L3DCollGroupInstance& candidate = *instance.collGroups.GetAt(at);
            if (std::string(candidate.data->name.Text()) == name)
                return &candidate;
        }
        return nullptr;
    }

    // Where a world point lands in clip space.
    LVec3 project(const LVec3& point) const
    {
        LMat viewProj;
        // View then projection in row-vector order; dividing by w brings visible points into the
        // range -1 to 1.
        l3dMatMultiply(view, projection, viewProj);
        LVec4 out;
        l3dVec3Transform(viewProj, point, out);
        return LVec3{out.x / out.w, out.y / out.w, out.z / out.w};
    }

    // Both figures through every animation, the stage playing "start" under
    // them; every tenth frame drawn, checked and hashed.
    RunResult run()
    {
        RunResult result;
        L3DEffectManager& effects = *l3dGetEffectManager(*renderer);
        LSeManager& se = *l3dGetSeManager(*renderer);
        // A fixed seed lets both runs draw the same random values, so their hashes can match.
        renderer->random.Seed(1234);
        dbtl::rcptr<L3DObjectInstance> stage = load("stage");
        stage->SetAnim(stage->CreateAnim("start"), true);
        Figure figures[2];
        const char* names[2] = {"red", "green"};
        for (int i = 0; i < 2; ++i) {
            Figure& figure = figures[i];
            figure.instance = load(names[i]);
            figure.instance->SetSeGroups(groups);
            figure.body = group(*figure.instance, "body");
            figure.attack = group(*figure.instance, "attack");
            figure.channel = i == 0 ? 16 : 8;
            figure.x = i == 0 ? -0.6f : 0.6f;
            EXPECT_TRUE(figure.body && figure.attack);
            // Without both groups the per-step checks would dereference null, so the run stops
            // here.
            if (!figure.body || !figure.attack) return result;
        }
        // The second figure turned round to face the first.
        figures[1].instance->placement.rotation = LQuat{0, 1, 0, 0};

        IDirect3DDevice9* d3d = device.device;
        const float ambient[4] = {0.4f, 0.4f, 0.4f, 1};
        const float light[4] = {0.7f, 0.7f, 0.7f, 1};
        for (std::size_t a = 0; a < kAnimCount; ++a) {
            // The figures play different animations side by side.
            const char* played[2] = {kAnims[a], kAnims[(a + 2) % kAnimCount]};
            for (int i = 0; i < 2; ++i) {
                L3DObjectInstance& instance = *figures[i].instance;
                instance.SetAnim(instance.CreateAnim(played[i]), true);
            }
            for (std::uint32_t frame = 1; frame <= kFramesPerAnim; ++frame) {
                stage->ForwardAnimFrame();
                for (int i = 0; i < 2; ++i) {
                    Figure& figure = figures[i];
                    // Sliding to and fro, so the bounds have somewhere to follow.
                    const float slide = 0.3f * std::sin(float(frame) * 0.05f);
                    figure.instance->placement.position = LVec3{figure.x + (i == 0 ? slide : -slide), 0, 0};
                    figure.instance->ForwardAnimFrame();
                    // Read right after the step, so the frame number recorded is the step count
                    // since SetAnim, step k showing animation frame k − 1.
                    const bool on = (figure.attack->flags & L3D_COLLINST_ENABLED) != 0;
                    if (std::string(played[i]) == "attack") {
                        if (on) result.attackOn[i].insert(frame);
                    } else if (on) {
                        ++result.attackOnOutsideAttack;
                    }
                }
                effects.Task();
                result.mostVoices = std::max(result.mostVoices, LSeManagerProbe(se).GetPlayingCount());
                // Stepping, effects and the voice count happen every frame; drawing and the checks
                // below only on every tenth.
                if (frame % kDrawEvery != 0) continue;

                // Both target and depth are cleared, to opaque black, before each drawn frame.
                EXPECT_EQ(d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
                EXPECT_EQ(d3d->BeginScene(), D3D_OK);
                renderer->DrawObjectInstance(ambient, light, *stage);
                for (Figure& figure : figures) renderer->DrawObjectInstance(ambient, light, *figure.instance);
                effects.Draw();
                renderer->DrawZSD();
                EXPECT_EQ(d3d->EndScene(), D3D_OK);
                // A non-null activeHead after the draw counts as effects being alive at draw time.
                if (effects.activeHead) ++result.drawsWithEffects;

                const d3d9test::ReadBack frameRead = d3d9test::readBack(d3d);
                result.hash = Fnv(result.hash, frameRead.pixels);
                for (int i = 0; i < 2; ++i) checkFigure(figures[i], frameRead, played[i], frame);
                // Pulls the audio of the ten steps since the last draw, 735 frames per step.
                for (std::int16_t sample : PumpLeft(kDrawEvery * 735))
                    result.heard = result.heard || sample != 0;
            }
        }
        // Figures, stage, effect roots and sounds are all ended, so the second run starts from the
        // same nothing.
        for (Figure& figure : figures) figure.instance.Release();
        stage.Release();
        effects.KillAllRoots();
        se.StopAll();
        return result;
    }

    void checkFigure(const Figure& figure, const d3d9test::ReadBack& frame, const char* anim, std::uint32_t at)
    {
        SCOPED_TRACE(testing::Message() << anim << " frame " << at << " figure at " << figure.x);
        const L3DObjectInstance& instance = *figure.instance;
        const LVec3& position = instance.placement.position;
        const L3D_OBJINST_BOUND& body = instance.bounds[3];
        // With kHeight 1.8 the body radius must be between 0.36 and 1.8, and its centre within 0.9
        // of the figure in x and z.
        EXPECT_GT(body.radius, 0.2f * kHeight);
        EXPECT_LT(body.radius, kHeight);
        EXPECT_NEAR(body.centre.x, position.x, 0.5f * kHeight);
        EXPECT_NEAR(body.centre.z, position.z, 0.5f * kHeight);
        EXPECT_GT(body.centre.y, 0.0f);
        EXPECT_LT(body.centre.y, kHeight);
        const L3D_OBJINST_BOUND& attack = instance.bounds[4];
        if (figure.attack->flags & L3D_COLLINST_ENABLED) {
            EXPECT_GT(attack.radius, 0.0f);
            EXPECT_NEAR(attack.centre.x, position.x, kHeight);
            EXPECT_NEAR(attack.centre.z, position.z, kHeight);
            EXPECT_GT(attack.centre.y, 0.0f);
        } else {
            // A disabled attack group must leave its bound at exactly zero radius.
            EXPECT_EQ(attack.radius, 0.0f);
        }
        // The chest sphere (the body group's second) where the camera sees it
        // shows the cloth: its colour's channel well above the other two.
        // An arm may hang in front of the chest's middle, so the pixels
        // round it count too.
        ASSERT_GE(figure.body->sphereCount, 2u);
        // The chest must project inside the view, or the pixel lookup below would mean nothing.
        const LVec3 chest = project(figure.body->spheres[1].centre);
        ASSERT_LT(std::fabs(chest.x), 1.0f);
        ASSERT_LT(std::fabs(chest.y), 1.0f);
        // Clip x from -1 to 1 maps to columns 0 to width, and y is flipped because rows run
        // downwards; for example, (0, 0) in a 64-pixel frame is column 32, row 32.
        const int column = int((chest.x + 1) * 0.5f * float(frame.width));
        const int row = int((1 - chest.y) * 0.5f * float(frame.height));
        bool found = false;
        // A 5×5 neighbourhood, clamped to the image, stops at the first pixel that shows the
        // cloth.
        for (int dy = -2; dy <= 2 && !found; ++dy) {
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                const int x = std::clamp(column + dx, 0, int(frame.width) - 1);
                const int y = std::clamp(row + dy, 0, int(frame.height) - 1);
                found = isCloth(frame.rgb(std::uint32_t(x), std::uint32_t(y)), figure.channel);
            }
        }
        EXPECT_TRUE(found) << "centre pixel " << std::hex << frame.rgbAtClip(chest.x, chest.y);
    }

    static bool isCloth(std::uint32_t pixel, int channel)
    {
        // The cloth channel must beat twice each other channel plus 16: a red 220 against 30
        // passes, since 220 > 76.
        const int own = int(pixel >> channel & 0xFF);
        for (int other : {0, 8, 16}) {
            if (other != channel && own <= 2 * int(pixel >> other & 0xFF) + 16) return false;
        }
        return true;
    }

    std::vector<std::int16_t> PumpLeft(std::uint32_t frames)
    {
        // The output is interleaved stereo, so the left samples are at the even indices.
        const std::vector<std::int16_t> both = driver->Output()->Pump(frames);
        std::vector<std::int16_t> left;
        for (std::size_t i = 0; i < both.size(); i += 2) left.push_back(both[i]);
        return left;
    }

    std::shared_ptr<dsound::HeadlessSoundDriver> driver = std::make_shared<dsound::HeadlessSoundDriver>();
    dbtl::DsndManager sound;
    dbtl::rcptr<MemoryPack> pack;
    L3D_RENDERER_NNID* nnid = nullptr;
    dbtl::rcptr<L3D_EFFECT_DATA> effectData;
    dbtl::DArray<LSeGroupHandle> groups;
    // The eye 3.5 in front of the figures and above them, looking down on
    // them so that a figure lying towards it does not hide its chest.
    LMat view = LookAt(LVec3{0, 2.6f, -3.5f}, LVec3{0, 0.8f, 0});
    // Scale 2 gives a view about 53 degrees wide on both axes of the square target.
    LMat projection = Perspective(2.0f);
};

TEST_F(SceneGlTest, StageAndTwoFiguresPlayEveryAnimationAndDrawTheSameTwice)
{
    // Collects any message boxes raised during both runs.
    ErrorCapture capture;
    renderer->SetViewProj(view, projection);
    renderer->SetLightDirection(LVec3{0.3f, -0.5f, 0.8f});
    const RunResult first = run();
    if (HasFatalFailure()) return;
    // front() is only evaluated when the expectation fails, which is when boxes is non-empty.
    EXPECT_TRUE(ErrorCapture::boxes().empty()) << ErrorCapture::boxes().front();

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Step k shows animation frame k - 1; the attack spheres are on from
        // animation frame 12 until the event at 19 turns them off.
        std::set<std::uint32_t> window;
        // Animation frames 12 to 18 show on steps 13 to 19.
        for (std::uint32_t animFrame = 12; animFrame < 19; ++animFrame) window.insert(animFrame + 1);
        EXPECT_EQ(first.attackOn[i], window) << "on only inside the hit window";
    }
    EXPECT_EQ(first.attackOnOutsideAttack, 0u);
    EXPECT_GT(first.drawsWithEffects, 0u);
    EXPECT_GT(first.mostVoices, 0u);
    EXPECT_TRUE(first.heard);

    const RunResult second = run();
    // The same seed and inputs must give the same read-back pixels, frame for frame.
    EXPECT_EQ(second.hash, first.hash);
    // The attack window must repeat as well; only figure 0's set is compared.
    EXPECT_EQ(second.attackOn[0], first.attackOn[0]);
    EXPECT_TRUE(ErrorCapture::boxes().empty());
}

} // namespace
