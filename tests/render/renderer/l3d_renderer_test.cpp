/*
 * Checks L3DRenderer against the fake Direct3D fixture. Create reads a shader container served as
 * "sys/renderer.csa" and builds one vertex shader per type and weight count. Effect and
 * sound-effect managers come only from makers registered before Create. The test doubles log what
 * the renderer asks of them into the shared seamCalls list. TearDown drops the renderer,
 * unregisters the makers and clears that list, so each test starts with no makers and an empty
 * log. The frame tests use a bare L3DRenderer with no device and check the values its setters
 * store and derive.
 */
#include "render/renderer/l3d_renderer.h"

#include "platform/d3d/device9.h"
#include "platform/d3d/shader_tokens.h"
#include "render/device/l3dshader.h"
#include "sound/dsnd_manager.h"
#include "tests/render/device/l3d_fake_fixture.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the test doubles behind the renderer's seams were asked, in order.
std::vector<std::string> seamCalls;

// Stands in for the effect manager. It keeps the renderer the maker was handed, so a test can
// check the owner, and it logs the kill request and its own destruction so their order against the
// sound double can be compared.
class RecordingEffects : public L3DRendererEffects {
public:
    explicit RecordingEffects(L3DRenderer& owner) : renderer(&owner) {}
    ~RecordingEffects() override { seamCalls.push_back("effects released"); }
    void KillAllRoots() override { seamCalls.push_back("kill roots"); }
    L3DRenderer* renderer;
};

// Keeps the sound manager and frame rate the maker received, so a test can compare them with what
// Create was given. Holding `sound` raises its use count until this double is destroyed, which is
// why the release test can expect a count of 1 afterwards.
class RecordingSounds : public L3DRendererSounds {
public:
    RecordingSounds(const dbtl::rcptr<dbtl::DsndManager>& manager, float rate) : sound(manager), frameRate(rate) {}
    ~RecordingSounds() override { seamCalls.push_back("sounds released"); }
    void StopAllVoices() override { seamCalls.push_back("stop voices"); }
    dbtl::rcptr<dbtl::DsndManager> sound;
    float frameRate;
};

// An instance that takes itself off its renderer's list when released.
class RecordingInstance : public L3DRendererInstance {
public:
    RecordingInstance(L3DRenderer& owner, std::string instanceName) : renderer(&owner), name(std::move(instanceName))
    {
    }
    // Logs first and then unlinks itself from the renderer. Because of this, the renderer's
    // instance list is empty once Release has released every instance, as the release test checks.
    void _Release() override
    {
        seamCalls.push_back(name + " released");
        renderer->_RemoveObjectInstance(this);
    }
    L3DRenderer* renderer;
    std::string name;
};

class L3DRendererTest : public L3DFakeTest {
protected:
    // The order matters. The renderer goes first, so the managers' destructors log into seamCalls
    // before it is cleared. The makers are then unregistered, so a later test that never calls
    // registerDoubles gets no managers.
    void TearDown() override
    {
        renderer.reset();
        l3dRegisterEffectManagerMaker(nullptr);
        l3dRegisterSeManagerMaker(nullptr);
        seamCalls.clear();
        L3DFakeTest::TearDown();
    }

    // Serves the container bytes as an in-memory file and creates the renderer on the fixture
    // device without taking ownership of it. An empty `sound` means no sound manager is offered.
    void createRenderer(const std::string& container, const dbtl::rcptr<dbtl::DsndManager>& sound = {})
    {
        dbtl::DData stream;
        openMemory(stream, "sys/renderer.csa", container);
        renderer->Create(dbtl::rcptr<L3DDevice>::Unowned(device.get()), sound, stream);
    }

    static void registerDoubles()
    {
        // Each maker builds a recording double into `out`. The renderer passes itself and, for
        // sounds, the manager and frame rate it was created with.
        l3dRegisterEffectManagerMaker([](dbtl::rcptr<L3DRendererEffects>& out, L3DRenderer& owner) {
            out.Create<RecordingEffects>(owner);
        });
        l3dRegisterSeManagerMaker(
            [](dbtl::rcptr<L3DRendererSounds>& out, const dbtl::rcptr<dbtl::DsndManager>& sound, float rate) {
                out.Create<RecordingSounds>(sound, rate);
            });
    }

    // The methods of the calls since the last mark, without the object
    // ("dev.SetVertexShader(vs3)" gives "SetVertexShader").
    std::vector<std::string> methodsSinceMark() const
    {
        std::vector<std::string> methods;
        for (const std::string& call : callsSinceMark()) {
            // If a call has no '.', find returns npos, and npos + 1 wraps to 0, so the whole name
            // is kept.
            const std::string method = call.substr(0, call.find('('));
            methods.push_back(method.substr(method.find('.') + 1));
        }
        return methods;
    }

    const d3d9::DeviceState& deviceState() const { return device->device->state(); }

    std::unique_ptr<L3DRenderer> renderer = std::make_unique<L3DRenderer>();
};

TEST_F(L3DRendererTest, CreateMakesTheFiftyShadersInOrderAndKnowsOnlySystem)
{
    createWindowed();
    std::string container;
    std::string error;
    ASSERT_TRUE(tools::BuildRendererShaderContainer(markedShaderSources(), container, error)) << error;
    markCalls();
    createRenderer(container);
    // Marking just before Create means this count covers only the shaders made by Create.
    EXPECT_EQ(system->log.count("CreateVertexShader"), 50u);

    // The device lists its shaders in the order they were made.
    auto listed = device->vertexShaders.GetHeadPosition();
    // The loops walk type-major with weights inner. The device list must match that order, so
    // Create must make the shaders in the same order or the GetAt comparison fails.
    for (uint32_t type = 0; type < L3D_SHADER_TYPE_COUNT; ++type) {
        EXPECT_EQ(renderer->baseRegisters[type], l3dShaderBaseRegisters[type]);
        EXPECT_EQ(renderer->registersPerWeight[type], 3);
        for (uint32_t weights = 0; weights < L3D_SHADER_WEIGHT_COUNT; ++weights) {
            const dbtl::rcptr<L3DVShader>& shader = renderer->shaders[type][weights];
            ASSERT_TRUE(shader);
            EXPECT_EQ(device->vertexShaders.GetAt(listed).Get(), shader.Get());
            listed = device->vertexShaders.GetNextPosition(listed);
            const std::span<const uint32_t> tokens = shader->shader->tokens();
            // Each shader must be VS 1.1 bytecode whose text carries both the weight define and
            // the type marker from markedShaderSources. This ties every slot to the container
            // member it was built from.
            EXPECT_EQ(tokens[0], D3DVS_VERSION(1, 1));
            const std::string glsl = d3d9::glslSource(tokens);
            EXPECT_NE(glsl.find("#define L3D_WEIGHTS " + std::to_string(weights) + "\n"), std::string::npos);
            EXPECT_NE(glsl.find(std::string("// type ") + l3dShaderTypeNames[type] + "\n"), std::string::npos);
        }
    }

    // A fresh Create sets 60 frames, an all-zero default shader option and exactly one name,
    // "system". That name heads bucket 0xA5 because 0xA5 is its hash.
    EXPECT_EQ(renderer->frameRate, 60u);
    EXPECT_EQ(renderer->defaultShaderOpt.kind, 0u);
    EXPECT_EQ(renderer->defaultShaderOpt.flag, 0u);
    EXPECT_EQ(renderer->defaultShaderOpt.value, 0.0f);
    EXPECT_EQ(renderer->GetNnidCount(), 1u);
    ASSERT_NE(renderer->systemName, nullptr);
    EXPECT_EQ(renderer->GetNnid("system"), renderer->systemName);
    EXPECT_EQ(renderer->GetNnidBucket(0xA5), renderer->systemName);
    // Nothing registered a maker: no managers.
    EXPECT_FALSE(renderer->effectManager);
    EXPECT_FALSE(renderer->seManager);
}

TEST_F(L3DRendererTest, AnUnreadableContainerOrAMissingMemberIsFatal)
{
    createWindowed();
    const struct {
        std::string container;
        const char* text;
    } cases[] = {
        {shaderContainerWithout(markedShaderSources(), "edge_b4"),
         "[L3DRenderer::Create] レンダリングシェーダファイル\"edge\"が開けない"},
        {shaderContainerWithout(markedShaderSources(), "normal_b0"),
         "[L3DRenderer::Create] レンダリングシェーダファイル\"normal\"が開けない"},
        {"DMF not really", "[L3DRenderer::Create] レンダリングシェーダファイルが開けない"},
    };
    // Each case starts from a new renderer. The message names only the type part of the missing
    // member, so a missing "edge_b4" reports "edge". A container that cannot be read at all names
    // no file.
    for (const auto& c : cases) {
        renderer = std::make_unique<L3DRenderer>();
        EXPECT_EQ(fatalText([&] { createRenderer(c.container); }), c.text);
        // The shaders made before the failure go with the renderer.
        renderer.reset();
        // Shaders made before the failing member belong to the renderer, so dropping it leaves the
        // device with none.
        EXPECT_EQ(device->vertexShaders.GetCount(), 0u);
    }
}

TEST_F(L3DRendererTest, ManagersComeFromTheRegisteredMakersAndStopInOrder)
{
    registerDoubles();
    createWindowed();
    // An empty `missing` name leaves out nothing, which gives a complete container.
    const std::string container = shaderContainerWithout(markedShaderSources(), "");

    // Without a sound manager only the effects are made and stopped.
    createRenderer(container);
    ASSERT_TRUE(renderer->effectManager);
    EXPECT_EQ(static_cast<RecordingEffects*>(renderer->effectManager.Get())->renderer, renderer.get());
    EXPECT_FALSE(renderer->seManager);
    // With no sound manager, StopAll asks only the effects to kill their roots.
    renderer->StopAll();
    EXPECT_EQ(seamCalls, std::vector<std::string>{"kill roots"});

    // With one, voices stop before effects; Release drops the effect manager
    // first, then the sound-effect manager, and releases every instance.
    renderer = std::make_unique<L3DRenderer>();
    seamCalls.clear();
    dbtl::rcptr<dbtl::DsndManager> sound;
    sound.Create();
    createRenderer(container, sound);
    ASSERT_TRUE(renderer->seManager);
    const auto* sounds = static_cast<RecordingSounds*>(renderer->seManager.Get());
    EXPECT_EQ(sounds->frameRate, 60.0f);
    EXPECT_EQ(sounds->sound.Get(), sound.Get());
    renderer->StopAll();
    // Three instances are added and the middle one is removed again. Release must then release
    // only "first" and "second", in the order they were added.
    RecordingInstance first(*renderer, "first");
    RecordingInstance second(*renderer, "second");
    RecordingInstance gone(*renderer, "gone");
    renderer->_AddObjectInstance(&first);
    renderer->_AddObjectInstance(&gone);
    renderer->_AddObjectInstance(&second);
    renderer->_RemoveObjectInstance(&gone);
    renderer->Release();
    EXPECT_EQ(seamCalls, (std::vector<std::string>{"stop voices", "kill roots", "effects released",
                                                   "sounds released", "first released", "second released"}));
    EXPECT_EQ(renderer->instances.GetCount(), 0u);
    // A count of 1 means the renderer and the sound double have both let go, and only this test's
    // handle remains.
    EXPECT_EQ(sound.UseCount(), 1);
    EXPECT_EQ(device->vertexShaders.GetCount(), 0u);
}

TEST_F(L3DRendererTest, ShaderSelectionWeighsTheRegistersAgainstTheDeviceAndChangesOnlyOnChange)
{
    // With 20 constant registers, any shader needing more than 20 must run in software. The step
    // notes add the type's base register to 3 registers per weight.
    system->adapters[0].caps.MaxVertexShaderConst = 20;
    createWindowed();
    ASSERT_TRUE(device->capabilities & L3D_DEVCAPS_VERTEXSHADER);
    createRenderer(shaderContainerWithout(markedShaderSources(), ""));
    const struct {
        uint32_t type;
        uint32_t weights;
        std::vector<std::string> calls;
    } steps[] = {
        {0, 4, {"SetVertexShader"}},                                 // 8 + 12 = 20 registers: hardware
        {0, 4, {}},
        {1, 4, {"SetSoftwareVertexProcessing", "SetVertexShader"}},  // 9 + 12 = 21: software
        {1, 4, {}},
        {1, 3, {"SetSoftwareVertexProcessing", "SetVertexShader"}},  // 9 + 9 = 18: hardware again
        {9, 0, {"SetVertexShader"}},
    };
    // Selecting the same pair again issues no device call. Crossing between hardware and software
    // issues SetSoftwareVertexProcessing before the new shader is set.
    for (const auto& step : steps) {
        markCalls();
        renderer->_SelectVShader(step.type, step.weights);
        EXPECT_EQ(methodsSinceMark(), step.calls) << step.type << "/" << step.weights;
        // Only type 1 with four weights needs more than 20 registers, so only that step leaves
        // software processing on.
        const bool software = step.type == 1 && step.weights == 4;
        EXPECT_EQ(deviceState().softwareVertexProcessing, software);
        EXPECT_EQ(deviceState().vertexShader, renderer->shaders[step.type][step.weights]->shader);
    }
    // Type 10 is past the last type and is fatal.
    EXPECT_EQ(fatalText([&] { renderer->_SelectVShader(10, 0); }),
              "[L3DRenderer::_SelectVShader] サポートしていないシェーダ(10, 0)");
}

TEST_F(L3DRendererTest, BeginNoLightSetsFogStatesShaderAndConstants)
{
    createWindowed();
    createRenderer(shaderContainerWithout(markedShaderSources(), ""));
    LMat world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};
    LMat view{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
    LMat projection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    renderer->fogOn = 1;
    // Blue 1.0 gives 0x000000FF in the 0x00RRGGBB layout read back below.
    renderer->SetFogColor(0.0f, 0.0f, 1.0f);
    renderer->fogScale = -0.5f;
    renderer->fogOffset = 2.0f;
    renderer->BeginNoLight(world, view, projection);
    device->FlushState();
    EXPECT_EQ(deviceState().renderStates[D3DRS_FOGENABLE], 1u);
    EXPECT_EQ(deviceState().renderStates[D3DRS_FOGCOLOR], 0x000000FFu);
    EXPECT_EQ(deviceState().vertexShader, renderer->shaders[L3D_SHADER_NOLIGHT][0]->shader);
    // c0 holds the fog scale and offset. c1 to c4 hold the transpose of world × view × projection.
    // The world translates by (1, 2, 3) and the view scales by 2, so the last column reads 2, 4,
    // 6.
    const std::array<float, 4> expected[5] = {
        {-0.5f, 2.0f, 0.0f, 0.0f}, {2, 0, 0, 2}, {0, 2, 0, 4}, {0, 0, 2, 6}, {0, 0, 0, 1},
    };
    for (int r = 0; r < 5; ++r) EXPECT_EQ(deviceState().vertexShaderConstants[r], expected[r]) << "c" << r;

    // Beginning again with fog off must clear FOGENABLE, so the render state follows fogOn on
    // every call rather than only being set.
    renderer->fogOn = 0;
    renderer->BeginNoLight(world, view, projection);
    device->FlushState();
    EXPECT_EQ(deviceState().renderStates[D3DRS_FOGENABLE], 0u);
}

TEST_F(L3DRendererTest, AnEngineSwitchLeavesOnlySystem)
{
    createWindowed();
    const std::string container = shaderContainerWithout(markedShaderSources(), "");
    createRenderer(container);
    renderer->AddNnid("stage01");
    // Release clears every name, including "system". The second Create registers "system" afresh,
    // so "stage01" from the earlier round does not survive.
    renderer->Release();
    EXPECT_EQ(renderer->GetNnidCount(), 0u);
    createRenderer(container);
    EXPECT_EQ(renderer->GetNnidCount(), 1u);
    EXPECT_EQ(renderer->_FindNnid("stage01"), nullptr);
    EXPECT_EQ(renderer->GetNnid("system"), renderer->systemName);
}

TEST(L3DRendererFrame, FogColourRoundsToNearestEvenAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float r, g, b;
        uint32_t expected;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 0x00FF8000},     // 127.5 becomes 128
        {0.0f, 1.0f, 0.25f, 0x0000FF40},    // 63.75 becomes 64
        {2.0f, -1.0f, nan, 0x00FF0000},     // beyond 0..1 clamps, NaN is 0
        {inf, -inf, 1.0f, 0x00FF00FF},
    };
    L3DRenderer renderer;
    // Each channel is clamped to 0..1, scaled by 255 and rounded half to even. NaN and -inf give
    // 0, and inf gives 255.
    for (const auto& c : cases) {
        renderer.SetFogColor(c.r, c.g, c.b);
        EXPECT_EQ(renderer.fogColor, c.expected) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(L3DRendererFrame, LightDirectionIsAUnitVectorOrZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        LVec3 given;
        LVec3 expected;
    } cases[] = {
        {{0.0f, 3.0f, 4.0f}, {0.0f, 0.6f, 0.8f}},
        {{-2.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {{1e30f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},   // squares beyond float
        {{0.0f, 1e-30f, 0.0f}, {0.0f, 1.0f, 0.0f}},  // squares below it
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{nan, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, inf, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    L3DRenderer renderer;
    // The vector is divided by its length, so (0, 3, 4) with length 5 gives (0, 0.6, 0.8). Lengths
    // whose squares overflow or underflow float are still found. Zero, NaN or infinite input
    // leaves the zero vector.
    for (const auto& c : cases) {
        renderer.SetLightDirection(c.given);
        EXPECT_FLOAT_EQ(renderer.lightDirection.x, c.expected.x);
        EXPECT_FLOAT_EQ(renderer.lightDirection.y, c.expected.y);
        EXPECT_FLOAT_EQ(renderer.lightDirection.z, c.expected.z);
    }
}

TEST(L3DRendererFrame, SetViewProjStoresTheProductAndItsTransposeAndForgetsDerivedValues)
{
    L3DRenderer renderer;
    // Both derived-value flags are set first, so a result of 0 shows that SetViewProj invalidates
    // them.
    renderer.constantFlags = L3D_RENDERER_INVVIEWPROJ_VALID | L3D_RENDERER_OUTLINESCALE_VALID;
    const LMat view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}};
    const LMat projection{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 1}, {0, 0, 8, 0}}};
    renderer.SetViewProj(view, projection);
    EXPECT_EQ(renderer.constantFlags, 0u);
    EXPECT_EQ(renderer.view.m[3][0], 5.0f);
    EXPECT_EQ(renderer.projection.m[2][3], 1.0f);
    // The last row (5, 6, 7, 1) x projection = (10, 18, 36, 7).
    const float lastRow[4] = {10, 18, 36, 7};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(renderer.viewProj.m[3][j], lastRow[j]);
        // The transpose holds the same row as its last column.
        EXPECT_EQ(renderer.viewProjTransposed.m[j][3], lastRow[j]);
    }
}

} // namespace
