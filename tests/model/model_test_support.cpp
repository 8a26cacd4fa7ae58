/*
 * Builds the reference model description and the helpers the model tests share. FullModel
 * assembles a model that uses every record kind, compiles its runtime groups and keeps the result
 * for later calls. LoadModel feeds file bytes through a memory stream into a new L3DObjectData.
 * FatalOf runs a call under an ErrorCapture and turns an LExceptGame into the text of the last
 * captured message box, and LoadFailure applies it to a load. Text copies a name reference into a
 * string.
 */
#include "model_test_support.h"

#include "tests/base/error_capture.h"
#include "tests/base/memory_stream.h"
#include "tools/l3do/l3do_compile.h"

namespace {

using tools::l3do::Anim;
using tools::l3do::Bone;
using tools::l3do::Event;
using tools::l3do::MatGroup;
using tools::l3do::Model;
using tools::l3do::Part;
using tools::l3do::ShaderOption;

// Every field is filled, most of them from `kind`, so options of different kinds differ
// throughout; for kind 3 the textures are "tex3" and "second3" and float1 is 0.75.
ShaderOption Option(std::uint32_t kind, const std::string& part, const std::string& material)
{
    ShaderOption option;
    option.kind = kind;
    option.blockA = {1, 2, 3, 0x3F800000};
    option.blockB = {5, 6, 7, 8};
    option.texture1 = "tex" + std::to_string(kind);
    option.float1 = 0.25f * kind;
    option.texture2 = "second" + std::to_string(kind);
    option.float2 = 2.5f;
    option.fur = {9, 10, 11};
    option.partFilter = part;
    option.materialFilter = material;
    option.flag = 5; // stored as a byte before version 3: any non-zero value reads 1
    option.value = 0.125f;
    option.block = {0xDEADBEEF, 0, 1, 2};
    return option;
}

std::vector<Event> EveryEvent()
{
    // One event per kind 0 to 6, at frames 1, 11, 21 and so on up to 61 (10 * i + 1); each kind
    // then gets only the fields it uses.
    std::vector<Event> events(7);
    for (std::uint32_t i = 0; i < events.size(); ++i) {
        events[i].kind = i;
        events[i].frame = 10 * i + 1;
    }
    events[0].areaA = "areaA";
    events[0].areaB = "areaB";
    events[1].group = 2;
    events[1].sound = 7;
    events[1].alternatives = {3, 4, 5};
    events[1].part = "Body";
    events[1].bone = "arm";
    // Kinds 2 and 3 carry the same effect fields, so both share one filling loop.
    for (Event* effect : {&events[2], &events[3]}) {
        effect->effect = 12;
        effect->followPart = "Body";
        effect->followBone = "root";
        effect->position = {1, 2, 3};
        effect->rotation = {0, 0, 0.5f, 0.75f};
        effect->scale = {2, 2, 2};
        effect->extra = "extra";
        effect->trailAPart = "Body";
        effect->trailABone = "arm";
        effect->trailBPart = "Head";
        effect->trailBBone = "";
        effect->life = 90;
    }
    // "attack" matches the second collision group BuildFullModel declares, and Walk reuses events
    // 4 and 5.
    events[4].collGroup = "attack";
    events[4].switchBits = 3;
    events[5].target = 4;
    events[6].part = "Body";
    events[6].material = "skin";
    events[6].waveOn = 1;
    events[6].waveAmplitudeU = 0.5f;
    events[6].waveAmplitudeV = 0.25f;
    events[6].waveScaledByHeight = 1;
    events[6].heightOriginU = 0.1f;
    events[6].heightOriginV = 0.2f;
    events[6].wavePeriodU = 30;
    events[6].wavePeriodV = 60;
    events[6].scrollOn = 1;
    events[6].scrollStepU = 0.01f;
    events[6].scrollStepV = 0.02f;
    events[6].scrollLimitU = 1;
    events[6].scrollLimitV = 2;
    return events;
}

Part SkinnedPart()
{
    Part part;
    part.name = "Body";
    part.colors = {0xFF102030, 0x80FFFFFF};
    part.texcoords = {{0, 0}, {1, 0.5f}};
    MatGroup group;
    group.materialName = "skin";
    group.flags = 0x10;
    group.textureName = "body.png";
    group.primitiveCount = 1;
    group.indices = {0, 1, 2, 2};
    group.corners = {{0, 0, 0, 0}, {1, 0, 1, 1}, {2, 1, 1, 0}};
    group.positions = {{0, 0, 0}, {2, 4, -2}, {1, 1, 1}};
    group.normals = {{0, 1, 0}, {0, 0, 1}};
    group.pivot = {9, 9, 9};
    part.matGroups = {group};
    // The bones name these maps: root names "wRoot" exactly, and arm names "WARM", which only a
    // case-insensitive lookup resolves to "wArm".
    part.weightMaps = {{"wRoot", {{0, 0, {0.3f, 0, 0}, {}}, {0, 1, {1, 0, 0}, {}}}},
                       {"wArm", {{0, 0, {0.1f, 0, 0}, {}}, {0, 2, {0.5f, 0, 0}, {}}}}};
    part.morphMaps = {{"smile", {{0, 1, {1, 1, 1}, {0, 0, 1}}}}};
    // Pre-order this forest numbers root 1, arm 2 and tail 3, the numbers the bone lookups and
    // part-group entries use.
    Bone root{"root", "wRoot", {0, 1, 0}, {0, 0, 1}, {}};
    root.children = {Bone{"arm", "WARM", {1, 1, 0}, {1, 0, 0}, {}}};
    part.bones = {root, Bone{"tail", "", {0, -1, 0}, {}, {}}};
    // One option is filtered to Body and skin, the other to no part or material.
    part.shaders = {Option(3, "Body", "skin"), Option(0, "", "")};
    return part;
}

Model BuildFullModel()
{
    Model model;
    model.name = "fighter";
    model.headerWord = 77;
    for (std::uint32_t kind = 0; kind < 6; ++kind)
        model.shaders.push_back(Option(kind, kind % 2 ? "Body" : "", kind == 2 ? "skin" : ""));
    model.texAreas = {{"areaA", "Body", "skin", "body.png", 0, 0, 0.5f, 0.5f},
                      {"areaB", "Body", "skin", "alt.png", 0.5f, 0, 0.5f, 0.25f}};
    model.events = EveryEvent();

    Part head;
    head.name = "Head";
    // Head has nothing but its name, so it is the part without material groups, bones or maps.
    model.parts = {SkinnedPart(), head};
    // Runs once the parts are assigned, the same order PartFile keeps.
    CompileRuntimeGroups(model);

    // In the second entry the numbers 2, 1, 2 go with Head as part 2 and Body as part 1, and the
    // data tests read Body back as Head's parent.
    model.partGroups = {{"all", {{1, 0, 0, {0, 1, 0}, {Option(4, "Body", "")}}, {2, 1, 2, {0, 2, 0}, {}}}}};
    model.collGroups = {{"body", "note", 6, 0x10001, {{0, 0, {0, 1, 0}, 1.5f}}},
                        {"attack", "", 4, 0, {{1, 2, {0.5f, 0, 0}, 0.25f}, {1, 0, {0, 0, 0}, 2}}}};

    Anim walk;
    walk.name = "Walk";
    walk.flags = 3;
    // Frames run to 30 and loop back to 10; partGroup 1 is the model's only part group, numbered
    // from 1.
    walk.endFrame = 30;
    walk.loopFrame = 10;
    walk.partGroup = 1;
    walk.shaders = {Option(5, "Head", "")};
    walk.texAreas = {{"areaA", "Head", "", "head.png", 0, 0, 1, 1}};
    // Each call builds a fresh vector of seven events and only one element is kept from it.
    walk.events = {EveryEvent()[4], EveryEvent()[5]};
    // Body's own track (bone 0) has keys at frames 0 and 30, the arm's track is bound to bone 2,
    // and the third names part 0 with no keys; GetMotion and the key tests depend on this order.
    tools::l3do::Track body{1, 0, {{0, 1, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}}, {30, 2, {0, 1, 0}, {0, 0, 0.7f, 0.7f}, {1, 2, 1}}},
               {{"face", {{0, 1}, {15, 0}}}}};
    tools::l3do::Track arm{1, 2, {{5, 0, {1, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}}}, {}};
    tools::l3do::Track none{0, 5, {}, {}};
    walk.tracks = {body, arm, none};
    Anim idle;
    idle.name = "idle";
    model.anims = {walk, idle};
    return model;
}

} // namespace

// The function-local static is built on the first call only, and each caller gets its own copy to
// change freely.
Model FullModel()
{
    // Built once: it compiles its runtime groups through the engine.
    static const Model model = BuildFullModel();
    return model;
}

dbtl::rcptr<L3DObjectData> LoadModel(const std::string& bytes, const char* name)
{
    // The returned pointer is the only reference to the new data; a refused file throws out of
    // Load before anything is returned.
    dbtl::DData stream;
    OpenMemoryStream(stream, bytes, name);
    dbtl::rcptr<L3DObjectData> data;
    data.Create();
    data->Load(stream);
    return data;
}

// The capture lives for the whole call, so boxes raised inside it are recorded. Only LExceptGame
// is caught; other exceptions pass through. The caption is cut at the first ": ", so a box reading
// "Caption: [X] text" yields "[X] text".
std::string FatalOf(const std::function<void()>& call, const char* none)
{
    ErrorCapture capture;
    try {
        call();
    } catch (const LExceptGame&) {
        const std::string& shown = ErrorCapture::boxes().back();
        return shown.substr(shown.find(": ") + 2);
    }
    return none;
}

std::string LoadFailure(const std::string& bytes, const char* name)
{
    // Passing "loaded" as `none` is what separates a load that succeeded from any fatal message.
    return FatalOf([&] { LoadModel(bytes, name); }, "loaded");
}

std::string Text(const L3D_NAMEREF& ref)
{
    // Exactly `length` characters are copied, so the text needs no terminator; a null text gives
    // an empty string.
    return ref.text ? std::string(ref.text, ref.length) : std::string();
}
