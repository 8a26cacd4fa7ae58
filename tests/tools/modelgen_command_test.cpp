/*
 * Runs the model generator command end to end and reads what it writes back through the engine's
 * own readers: the l3do info command, the object-data loader, the bitmap loader and the effect
 * command. The fixture gives each test its own temporary directory and calls RunModelgenCommand
 * with captured output and error streams. GenerateAll expands the preset list and the effects into
 * one directory. Tests then load those files, compare two runs byte for byte and check textures.
 * Other tests check a figure's collision groups and hit window, effect roots over 90 frames,
 * failing command lines, archive packing, colour options and the shadow's alpha image.
 */
#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_bitmap.h"
#include "model/data/l3d_objectdata.h"
#include "tests/base/error_capture.h"
#include "tools/aafc/aafc.h"
#include "tools/effect/effect_command.h"
#include "tools/l3do/l3do_command.h"
#include "tools/modelgen/effects.h"
#include "tools/modelgen/modelgen_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Every preset of the command, each with the files it writes besides its
// model.
struct Preset {
    // GenerateAll replaces "@" with the label plus ".dgo" in the target directory, so each label
    // must differ or one preset's model overwrites another's.
    const char* label;
    std::vector<std::string> arguments; // "@" stands for the output
    const char* counts;                 // lines `l3do info` must print
};

const std::vector<Preset>& Presets()
{
    // Built once on first call and shared; GenerateAll and the loading test walk it in the same
    // order, so each model is looked up by the label it was written under.
    static const std::vector<Preset> presets = {
        {"figure5", {"humanoid", "-o", "@", "--anim", "stand=idle", "--anim", "swing=attack"},
         "parts 1\nmaterial groups 2\nruntime groups 2\nbones 5\nweight maps 5\nmorph maps 0\n"
         "part groups 1\npart group entries 1\ncollision groups 3\nspheres 6\nanimations 2\n"},
        {"figure18", {"humanoid", "-o", "@", "--bones", "18", "--weapon", "--blink", "--height", "2"},
         "parts 2\nmaterial groups 3\nruntime groups 3\nbones 18\nweight maps 18\nmorph maps 1\n"
         "part groups 1\npart group entries 2\ncollision groups 3\nspheres 8\nanimations 6\n"},
        {"stage", {"stage", "-o", "@"},
         "parts 4\nmaterial groups 4\nruntime groups 4\nbones 0\nweight maps 0\nmorph maps 0\n"
         "part groups 1\npart group entries 4\ncollision groups 0\nspheres 0\nanimations 1\n"},
        {"bullet", {"prop", "octahedron", "-o", "@"},
         "parts 1\nmaterial groups 1\nruntime groups 1\nbones 0\nweight maps 0\nmorph maps 0\n"
         "part groups 1\npart group entries 1\ncollision groups 1\nspheres 1\nanimations 4\n"},
        {"coin", {"prop", "coin", "-o", "@", "--radius", "0.5", "--anim", "normal=spin"},
         "parts 1\nmaterial groups 1\nruntime groups 1\nbones 0\nweight maps 0\nmorph maps 0\n"
         "part groups 1\npart group entries 1\ncollision groups 1\nspheres 1\nanimations 1\n"},
    };
    return presets;
}

class ModelgenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Joining the run's random seed and the test's name gives each test of a run its own
        // directory, so tests never see each other's files.
        directory = fs::temp_directory_path() /
                    ("modelgen_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
    }
    // Runs after each test even when an ASSERT ended its body early, taking the directory and
    // everything generated inside it.
    void TearDown() override { fs::remove_all(directory); }

    int Modelgen(std::vector<std::string> arguments)
    {
        // Clearing both streams first means failure messages and HasSubstr checks see only this
        // call's text, not that of an earlier call in the same test.
        out.str("");
        err.str("");
        return tools::RunModelgenCommand(arguments, out, err);
    }

    // Runs every preset and the effects into `into`.
    void GenerateAll(const fs::path& into)
    {
        for (const Preset& preset : Presets()) {
            // A copy, so the shared preset keeps its "@" for later calls; for "coin" and a target
            // `d` the list becomes prop coin -o d/coin.dgo --radius 0.5 --anim normal=spin.
            std::vector<std::string> arguments = preset.arguments;
            for (std::string& argument : arguments)
                if (argument == "@")
                    argument = (into / (std::string(preset.label) + ".dgo")).string();
            // Stops at the first preset the command rejects, naming it and quoting the command's
            // error text.
            ASSERT_EQ(Modelgen(arguments), 0) << preset.label << ": " << err.str();
        }
        // The effects subcommand takes its directory as a plain argument rather than -o; here its
        // files go into an "effect" subdirectory, which the recursive walks below include.
        ASSERT_EQ(Modelgen({"effects", (into / "effect").string()}), 0) << err.str();
    }

    static std::string Read(const fs::path& path)
    {
        // Binary mode keeps the bytes exactly as written, which the two-run comparison relies on.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Every file below `root` by its relative path.
    static std::map<std::string, std::string> Tree(const fs::path& root)
    {
        // A sorted map keyed by relative path lets two trees be compared name by name whatever
        // order the directory iterator yields.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), root).string()] = Read(entry.path());
        return files;
    }

    static dbtl::rcptr<L3DObjectData> Load(const fs::path& path)
    {
        dbtl::DData stream;
        // EXPECT because the ASSERT macros only work in functions returning void; a failed open is
        // recorded and loading still goes on.
        EXPECT_TRUE(stream.Open(path.string().c_str(), dbtl::DData::kRead));
        dbtl::rcptr<L3DObjectData> data;
        data.Create();
        data->Load(stream);
        return data;
    }

    ErrorCapture capture;
    fs::path directory;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ModelgenTest, EveryPresetLoadsThroughTheEngineReadersWithItsTextures)
{
    GenerateAll(directory);
    for (const Preset& preset : Presets()) {
        const fs::path model = directory / (std::string(preset.label) + ".dgo");
        std::ostringstream info;
        std::ostringstream infoErr;
        // The model must pass through the engine-side info command before its printed counts are
        // checked against the preset's.
        ASSERT_EQ(tools::RunL3doCommand({"info", model.string()}, info, infoErr), 0)
            << preset.label << ": " << infoErr.str();
        EXPECT_THAT(info.str(), HasSubstr(preset.counts)) << preset.label;
    }
    // Every texture a material names lies beside the model as a BMP file
    // that the image library reads.
    std::size_t pictures = 0;
    // The walk is recursive, so the BMP files of the effect subdirectory are opened and counted
    // along with those beside the models.
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.path().extension() != ".bmp")
            continue;
        dbtl::DData stream;
        ASSERT_TRUE(stream.Open(entry.path().string().c_str(), dbtl::DData::kRead));
        dbtl::DImage image;
        EXPECT_EQ(DimgLoadBitmap(image, stream), DimgRead::Done) << entry.path();
        // Each texture must be square.
        EXPECT_EQ(image.GetWidth(), image.GetHeight()) << entry.path();
        ++pictures;
    }
    // figure18 is the preset with a weapon, giving two parts and three material groups whose
    // textures are checked.
    const dbtl::rcptr<L3DObjectData> figure = Load(directory / "figure18.dgo");
    for (auto part = figure->parts.GetHeadPosition(); part != figure->parts.GetEndPosition();
         part = figure->parts.GetNextPosition(part)) {
        const auto data = figure->parts.GetAt(part);
        for (std::uint32_t g = 0; g < data->matGroupCount; ++g) {
            const std::string texture = data->matGroups[g].textureName;
            // Material texture names are stored without extension and relative to the model's
            // directory, so the check appends ".bmp" there.
            EXPECT_TRUE(fs::exists(directory / (texture + ".bmp"))) << texture;
        }
    }
    // Cloth and skin of each figure, the weapon of one, four of the stage,
    // one a prop, four of the effects.
    EXPECT_EQ(pictures, 2u + 3u + 4u + 1u + 1u + 4u);
}

TEST_F(ModelgenTest, TwoRunsWriteTheSameBytes)
{
    // Both runs use the same arguments except for the output paths, so any byte that differs comes
    // from the generator itself.
    GenerateAll(directory / "first");
    GenerateAll(directory / "second");
    const auto first = Tree(directory / "first");
    const auto second = Tree(directory / "second");
    // Equal sizes plus every name of the first found in the second means both trees hold the same
    // set of files.
    EXPECT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(second.count(name)) << name;
        // A plain comparison keeps gtest from printing two whole binary files on a mismatch; the
        // message names the file instead.
        EXPECT_TRUE(bytes == second.at(name)) << name << " differs";
    }
}

// What the battle reads of a figure: the body cylinder's source in model
// space, body spheres and attack spheres on bones (the attack off at
// start), and an attack whose hit window switches the attack group on and
// off around its sound (one of several) and its own effect.
TEST_F(ModelgenTest, FigureCarriesTheBattlesCollisionGroupsAndAHitWindow)
{
    // Three hit sounds are given, so the sound event is expected to carry three alternatives with
    // 6 third; the effect number 2 reappears on the effect event.
    ASSERT_EQ(Modelgen({"humanoid", "-o", (directory / "p.dgo").string(), "--bones", "18", "--weapon", "--anim",
                        "punch=attack", "--anim", "stand=idle", "--hit-sounds", "4,5,6", "--hit-effect", "2"}),
              0)
        << err.str();
    const dbtl::rcptr<L3DObjectData> data = Load(directory / "p.dgo");
    std::vector<std::pair<std::uint32_t, std::uint32_t>> groups;
    // Pairs are gathered in stored order, so the expected list below checks order as well as each
    // type and flags.
    for (auto at = data->collGroups.GetHeadPosition(); at != data->collGroups.GetEndPosition();
         at = data->collGroups.GetNextPosition(at))
        groups.emplace_back(data->collGroups.GetAt(at)->type, data->collGroups.GetAt(at)->flags);
    EXPECT_EQ(groups, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0x1}, {3, 0x10001}, {4, 0x10000}}));

    std::vector<std::string> names;
    // Each key sets one of these: flags 2 counts as cubic, any other value as linear. The
    // animations must hold both kinds.
    bool linear = false;
    bool cubic = false;
    for (auto at = data->anims.GetHeadPosition(); at != data->anims.GetEndPosition(); at = data->anims.GetNextPosition(at)) {
        const auto anim = data->anims.GetAt(at);
        names.push_back(anim->name.Text());
        for (auto t = anim->tracks.GetHeadPosition(); t != anim->tracks.GetEndPosition(); t = anim->tracks.GetNextPosition(t)) {
            auto& keys = anim->tracks.GetAt(t)->keys;
            for (auto k = keys.GetHeadPosition(); k != keys.GetEndPosition(); k = keys.GetNextPosition(k)) {
                (keys.GetAt(k)->flags == 2 ? cubic : linear) = true;
                // No key may lie past its animation's end frame.
                EXPECT_LE(keys.GetAt(k)->frame, anim->endFrame);
            }
        }
    }
    // Animations are stored in command-line order: punch before stand.
    EXPECT_EQ(names, (std::vector<std::string>{"punch", "stand"}));
    EXPECT_TRUE(linear);
    EXPECT_TRUE(cubic);

    // The stored runtime groups: every vertex of the body follows one bone
    // or blends two at a joint; the weapon follows its part alone.
    const auto body = data->parts.GetAt(data->parts.GetHeadPosition());
    std::uint32_t blended = 0;
    for (std::uint32_t g = 0; g < body->runtimeGroupCount; ++g) {
        const L3D_PARTDATA_RUNTIMEGROUP& group = body->runtimeGroups[g];
        EXPECT_EQ(group.maxBlend, 2u);
        for (std::uint32_t v = 0; v < group.vertexCount; ++v) {
            const L3D_RENDERER_VERTEX& vertex = group.vertices.Get()[v];
            // A zero first bone ends the check at once, since every vertex must follow some bone;
            // the third slot must stay empty because at most two blend.
            ASSERT_NE(vertex.bones[0], 0) << v;
            EXPECT_EQ(vertex.bones[2], 0) << v;
            // The second weight counts only when a second bone is set: weights 0.7 and 0.3 on two
            // bones sum to 1, while a one-bone vertex must carry weight 1 alone.
            const float sum = vertex.weights[0] + (vertex.bones[1] ? vertex.weights[1] : 0.0f);
            EXPECT_NEAR(sum, 1.0f, 1e-6f) << v;
            blended += vertex.bones[1] != 0;
        }
    }
    // At least one vertex must blend two bones, so joints are really shared.
    EXPECT_GT(blended, 0u);
    const auto weapon = data->parts.GetAt(data->parts.GetNextPosition(data->parts.GetHeadPosition()));
    ASSERT_EQ(weapon->runtimeGroupCount, 1u);
    EXPECT_EQ(weapon->runtimeGroups[0].maxBlend, 0u);

    // punch was added first, so it is the head animation.
    const auto punch = data->anims.GetAt(data->anims.GetHeadPosition());
    std::uint32_t on = 0, off = 0, sound = 0, effect = 0;
    for (auto at = punch->events.GetHeadPosition(); at != punch->events.GetEndPosition(); at = punch->events.GetNextPosition(at)) {
        const auto event = punch->events.GetAt(at);
        // Events are told apart by kind: a collision switch with switchBits 1 sets the on frame,
        // any other value the off frame. When a kind repeats, the last event of it wins.
        if (event->kind == L3D_OBJDATA_EVENT_SETCOLL::kKind) {
            const auto& set = static_cast<const L3D_OBJDATA_EVENT_SETCOLL&>(*event);
            (set.switchBits == 1 ? on : off) = set.frame;
        } else if (event->kind == L3D_OBJDATA_EVENT_SE::kKind) {
            const auto& se = static_cast<const L3D_OBJDATA_EVENT_SE&>(*event);
            sound = se.frame;
            ASSERT_EQ(se.alternativeCount, 3u);
            EXPECT_EQ(se.alternatives.Get()[2], 6u);
        } else if (event->kind == 3) {
            // Kind 3 is treated as the effect event, as the cast below takes it.
            effect = event->frame;
            EXPECT_EQ(static_cast<const L3D_OBJDATA_EVENT_EFFECT&>(*event).effect, 2u);
        }
    }
    // The window must open before it closes, and the sound and effect frames must both fall from
    // the on frame up to, but not including, the off frame.
    EXPECT_LT(on, off);
    EXPECT_GE(sound, on);
    EXPECT_LT(sound, off);
    EXPECT_GE(effect, on);
    EXPECT_LT(effect, off);
}

// What a root's description implies: the child parts its root part
// spawns, and a drawn element for each part that shows an image.
struct RootLimits {
    // parts counts the spawn events of the root part; elements counts the root part and each
    // spawned part that shows an image.
    std::uint32_t parts = 0;
    std::uint32_t elements = 0;
};

RootLimits LimitsOf(const tools::effect::Root& root)
{
    RootLimits limits;
    // A part shows something when any of its events is an image or an image sequence.
    auto shows = [](const tools::effect::Part& part) {
        for (const tools::effect::Event& event : part.events)
            if (event.type == EFFECT_EVENT_IMAGE || event.type == EFFECT_EVENT_IMAGE_SEQUENCE)
                return true;
        return false;
    };
    limits.elements = shows(root.rootPart) ? 1 : 0;
    for (const tools::effect::Event& event : root.rootPart.events) {
        if (event.type == EFFECT_EVENT_SPAWN) {
            ++limits.parts;
            // The first parameter of a spawn event indexes root.parts; at() throws when it is out
            // of range, which fails the test. Example: a root part showing nothing that spawns two
            // image-showing parts gives parts 2 and elements 2.
            limits.elements += shows(root.parts.at(static_cast<std::size_t>(event.params.at(0)))) ? 1 : 0;
        }
    }
    return limits;
}

// Each root played from the origin keeps no more parts alive and draws no
// more elements than its description implies, and every root but the aura
// (which lasts until its owner lets it go) ends.
TEST_F(ModelgenTest, EveryEffectRootStaysWithinItsParts)
{
    // The --def and --data names come back as def.dat and data.dat in the directory, which the
    // paths below expect.
    ASSERT_EQ(Modelgen({"effects", directory.string(), "--def", "def", "--data", "data"}), 0) << err.str();
    const std::string definition = (directory / "def.dat").string();
    const std::string effects = (directory / "data.dat").string();
    std::ostringstream info;
    std::ostringstream infoErr;
    ASSERT_EQ(tools::RunEffectCommand({"info", "--def", definition, effects}, info, infoErr), 0) << infoErr.str();
    // Totals over the whole effect set; the info text must also name no RANDOM or PICK.
    EXPECT_THAT(info.str(), HasSubstr("textures 4\nimages 8\nmodels 1\nroots 5\n"));
    EXPECT_THAT(info.str(), testing::Not(HasSubstr("RANDOM")));
    EXPECT_THAT(info.str(), testing::Not(HasSubstr("PICK")));

    // The effect description is rebuilt in memory so each root's limits can be derived from it; it
    // must hold kEffectRootCount roots, matching the indices run below.
    const tools::modelgen::EffectSet set = tools::modelgen::BuildEffects(0, 0);
    ASSERT_EQ(set.effects.roots.size(), tools::modelgen::kEffectRootCount);
    for (std::uint32_t root = 0; root < tools::modelgen::kEffectRootCount; ++root) {
        std::ostringstream run;
        std::ostringstream runErr;
        // Each root runs 90 frames, and the command prints one line per frame.
        ASSERT_EQ(tools::RunEffectCommand({"run", "--def", definition, effects, "--root", std::to_string(root),
                                           "--frames", "90"},
                                          run, runErr),
                  0)
            << root << ": " << runErr.str();
        const RootLimits limits = LimitsOf(set.effects.roots[root]);
        std::istringstream lines(run.str());
        std::string text;
        std::uint32_t frames = 0;
        RootLimits most;
        RootLimits last;
        while (std::getline(lines, text)) {
            std::istringstream fields(text);
            std::string frameWord, partsWord, elementsWord, verticesWord;
            std::uint32_t frame = 0, vertices = 0;
            // Each line reads "frame N parts P elements E vertices V"; after the loop `last` holds
            // the final frame's counts.
            fields >> frameWord >> frame >> partsWord >> last.parts >> elementsWord >> last.elements >> verticesWord >>
                vertices;
            // The stream tests true only if every extraction succeeded, so a short or malformed
            // line fails here.
            ASSERT_TRUE(fields && frameWord == "frame" && partsWord == "parts" && elementsWord == "elements") << text;
            // `most` keeps the peak of each count over all frames, checked against the derived
            // limits below.
            most = {std::max(most.parts, last.parts), std::max(most.elements, last.elements)};
            ++frames;
        }
        EXPECT_EQ(frames, 90u);
        EXPECT_LE(most.parts, limits.parts) << root;
        EXPECT_LE(most.elements, limits.elements) << root;
        // Without trail points only the trail has nothing to draw.
        if (root != tools::modelgen::kSlashTrail && root != tools::modelgen::kSoundCue) {
            EXPECT_GE(most.elements, 1u) << root;
        }
        // At frame 90 the aura still holds exactly its implied parts and elements, while every
        // other root must have ended by then.
        if (root == tools::modelgen::kSpinningAura) {
            EXPECT_EQ(last.parts, limits.parts);
            EXPECT_EQ(last.elements, limits.elements);
        } else {
            EXPECT_EQ(last.parts, 0u) << root;
            EXPECT_EQ(last.elements, 0u) << root;
        }
    }
}

TEST_F(ModelgenTest, BadCommandLinesFailWithAMessage)
{
    const std::string model = (directory / "m.dgo").string();
    // A directory named like a model makes the write itself fail, which gives exit code 1 rather
    // than the usage code 2.
    fs::create_directories(directory / "taken.dgo");
    struct Case {
        std::vector<std::string> arguments;
        int code;
        const char* message;
    };
    // Each case gives the arguments, the exit code and a substring the error text must contain: 2
    // for every command-line error, 1 for the failed write.
    const std::vector<Case> cases = {
        {{}, 2, "usage"},
        {{"tree", "-o", model}, 2, "usage"},
        {{"humanoid"}, 2, "-o"},
        {{"humanoid", "-o", model, "--bones", "7"}, 2, "5 or 18"},
        {{"humanoid", "-o", model, "--bones", "x"}, 2, "whole number"},
        {{"humanoid", "-o", model, "--anim", "jump"}, 2, "NAME=PRESET"},
        {{"humanoid", "-o", model, "--anim", "jump=leap"}, 2, "leap"},
        {{"humanoid", "-o", model, "--height", "-1"}, 2, "height"},
        {{"prop", "cube", "-o", model}, 2, "cube"},
        {{"prop", "-o", model}, 2, "shape"},
        {{"stage", "-o", model, "--cells"}, 2, "--cells"},
        // More vertices than 16-bit indices reach.
        {{"stage", "-o", model, "--cells", "256"}, 2, "255"},
        {{"stage", "-o", (directory / "").string()}, 2, "file name"},
        {{"effects"}, 2, "directory"},
        {{"humanoid", "-o", model, "--cloth", "1,2"}, 2, "R,G,B"},
        {{"prop", "coin", "-o", model, "--colour", "300,0,0"}, 2, "R,G,B"},
        {{"shadow", "-o", (directory / "s.bmp").string(), "--size", "2"}, 2, "4 to 1024"},
        // A directory where the model should go.
        {{"stage", "-o", (directory / "taken.dgo").string()}, 1, "taken.dgo"},
    };
    for (const Case& c : cases) {
        // PrintToString labels each failure with the whole argument list.
        EXPECT_EQ(Modelgen(c.arguments), c.code) << testing::PrintToString(c.arguments);
        EXPECT_THAT(err.str(), HasSubstr(c.message)) << testing::PrintToString(c.arguments);
    }
    // Every case that names `model` as output must have failed before writing it.
    EXPECT_FALSE(fs::exists(model));
}

} // namespace

namespace {

// The tree the build generated packs into an archive that holds every file
// under the path the game asks for.
TEST(ModelgenBuildTree, PacksIntoAnArchive)
{
    // The tree's path comes from a macro set by the build, not from the fixture, so this test has
    // no temporary directory of its own.
    const fs::path tree = FACEOFF_MODELGEN_TREE;
    const std::vector<aafc::Entry> entries = aafc::collect(tree);
    std::vector<std::u16string> names;
    for (const aafc::Entry& entry : entries)
        names.push_back(entry.name);
    // Each expected archive name must be among the collected entries; the names use forward
    // slashes and no tree prefix.
    for (const std::u16string expected :
         {u"battle/player0/main.dgo", u"battle/player0/main_cloth.bmp", u"battle/player0/main_weapon.bmp",
          u"battle/stage/main.dgo", u"battle/stage/main_sky.bmp", u"battle/system/coin.dgo",
          u"battle/system/effect/effdef.dat", u"battle/system/effect/effdef3.bmp", u"battle/system/effect/effdata.dat"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end());
    // The archive lies outside any fixture directory, so it is removed explicitly after the check.
    const fs::path archive = fs::temp_directory_path() /
                             ("modelgen_tree_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".dat");
    aafc::write(archive, entries);
    // Listing the written archive must give back as many entries as were packed.
    EXPECT_EQ(aafc::list(archive).size(), entries.size());
    fs::remove(archive);
}

// A colour option changes the texture and nothing else; the default colour
// given as an option writes the same bytes as none.
TEST_F(ModelgenTest, ColourOptionsTintOnlyTheTexture)
{
    struct Case {
        std::vector<std::string> command;
        const char* option;
        const char* standard;
        const char* texture;
    };
    // `standard` is the default colour spelled as the option's value, and `texture` the suffix of
    // the texture file the colour lands in.
    const std::vector<Case> cases = {
        {{"humanoid"}, "--cloth", "200,40,40", "_cloth.bmp"},
        {{"prop", "coin"}, "--colour", "250,220,80", "_skin.bmp"},
    };
    for (const Case& c : cases) {
        // Each call writes `<directory>/<name>.dgo` and its textures, with any extra options after
        // the output path.
        const auto make = [&](const std::string& name, const std::vector<std::string>& extra) {
            std::vector<std::string> arguments = c.command;
            arguments.push_back("-o");
            arguments.push_back((directory / (name + ".dgo")).string());
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            EXPECT_EQ(Modelgen(arguments), 0) << err.str();
        };
        // Names of one length: the model names its textures after itself.
        make("plain", {});
        make("using", {c.option, c.standard});
        make("tints", {c.option, "10,200,30"});
        // The default colour given explicitly must write the same texture bytes as no option at
        // all.
        EXPECT_EQ(Read(directory / ("plain" + std::string(c.texture))),
                  Read(directory / ("using" + std::string(c.texture))));
        EXPECT_NE(Read(directory / ("plain" + std::string(c.texture))),
                  Read(directory / ("tints" + std::string(c.texture))));
        // With names of equal length the models differ at most in content, not size, so the colour
        // leaves the model file's size unchanged.
        EXPECT_EQ(Read(directory / "plain.dgo").size(), Read(directory / "tints.dgo").size());
    }
}

// The shadow: black colour, and beside it the alpha image the texture
// loader merges in, opaque in the middle and clear at the corners.
TEST_F(ModelgenTest, ShadowWritesBlackColourAndARoundAlphaImage)
{
    // The alpha image is expected beside the colour file, with "_a" added before the extension.
    ASSERT_EQ(Modelgen({"shadow", "-o", (directory / "shadow.bmp").string(), "--size", "32"}), 0) << err.str();
    const auto load = [](const fs::path& path, dbtl::DImage& image) {
        dbtl::DData stream;
        ASSERT_TRUE(stream.Open(path.string().c_str(), dbtl::DData::kRead));
        ASSERT_EQ(DimgLoadBitmap(image, stream), DimgRead::Done);
    };
    dbtl::DImage colour;
    dbtl::DImage alpha;
    load(directory / "shadow.bmp", colour);
    load(directory / "shadow_a.bmp", alpha);
    ASSERT_EQ(colour.GetWidth(), 32);
    ASSERT_EQ(alpha.GetWidth(), 32);
    // Looks at the first three channels of the middle pixel (16, 16) and the corner (0, 0) of the
    // 32-wide images.
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(colour.GetPixelPtr(16, 16)[channel], 0);
        EXPECT_GT(alpha.GetPixelPtr(16, 16)[channel], 200);
        EXPECT_EQ(alpha.GetPixelPtr(0, 0)[channel], 0);
    }
}

} // namespace
