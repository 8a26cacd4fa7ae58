#include "model/effect/l3d_effect_manager.h"
#include "render/renderer/l3d_renderer.h"
#include "tests/base/error_capture.h"
#include "tools/effect/effect_command.h"
#include "tools/effect/effect_renderer.h"
#include "tools/effect/effect_writer.h"
#include "base/pack/lfm.h"
#include "base/text/convert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using testing::HasSubstr;

class EffectToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = std::filesystem::temp_directory_path() /
                    ("effect_tool_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string Path(const char* name) const { return (directory / name).string(); }

    void Write(const char* name, const std::string& text) const
    {
        std::ofstream(Path(name), std::ios::binary) << text;
    }

    int Run(std::vector<std::string> arguments)
    {
        out.str("");
        err.str("");
        return tools::RunEffectCommand(arguments, out, err);
    }

    ErrorCapture capture;
    std::filesystem::path directory;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(EffectToolTest, WritesBothFilesAndReadsThemBackThroughTheEngine)
{
    Write("def.json", R"({"textures": [1], "images": [{"color": [1, 0, 0, 1]}, {"blend": 3}],
                          "models": [{"vertices": [{}, {}, {}], "indices": [0, 1, 2]}]})");
    Write("data.json", R"({"roots": [{"flags": 2,
        "root": {"events": [{"frame": 5, "type": "END"}, {"frame": 0, "type": "IMAGE", "params": [1, -5, 0]},
                            {"frame": 0, "type": "SPIN", "params": [0, 0, 3, 180]}]},
        "parts": [{"flags": 1, "events": [{"frame": 2, "type": 2, "params": [0]}]}]}]})");
    ASSERT_EQ(Run({"def", Path("def.json"), "-o", Path("effdef.dat")}), 0) << err.str();
    ASSERT_EQ(Run({"data", Path("data.json"), "-o", Path("effdata.dat")}), 0) << err.str();
    ASSERT_EQ(Run({"info", "--def", Path("effdef.dat"), Path("effdata.dat")}), 0) << err.str();
    EXPECT_EQ(out.str(), "textures 1\n"
                         "images 2\n"
                         "models 1\n"
                         "roots 1\n"
                         "root 0 flags 65538 parts 1\n"
                         "  root part flags 0 events 3\n"
                         "    frame 0 IMAGE 1 -5 0\n"
                         "    frame 0 SPIN 0 0 1 -4.37114e-08\n"
                         "    frame 5 END\n"
                         "  part 0 flags 1 events 1\n"
                         "    frame 2 SPAWN 0\n");
}

TEST_F(EffectToolTest, BadInputFailsWithAMessage)
{
    Write("bad.json", R"({"roots": [{"root": {"events": [{"type": "IMAGE", "params": [1, 2]}]}}]})");
    Write("broken.json", "{");
    Write("unknown.json", R"({"roots": [{"root": {"events": [{"type": "BLINK"}]}}]})");
    Write("fraction.json", R"({"roots": [{"root": {"events": [{"type": "SPAWN", "params": [0.5]}]}}]})");
    Write("def.json", "{}");
    EXPECT_EQ(Run({"data", Path("bad.json"), "-o", Path("x.dat")}), 1);
    EXPECT_THAT(err.str(), HasSubstr("IMAGE takes 3 parameters, not 2"));
    EXPECT_EQ(Run({"data", Path("broken.json"), "-o", Path("x.dat")}), 1);
    EXPECT_EQ(Run({"data", Path("unknown.json"), "-o", Path("x.dat")}), 1);
    EXPECT_THAT(err.str(), HasSubstr("unknown event type \"BLINK\""));
    EXPECT_EQ(Run({"data", Path("fraction.json"), "-o", Path("x.dat")}), 1);
    EXPECT_THAT(err.str(), HasSubstr("a whole number"));
    EXPECT_FALSE(std::filesystem::exists(Path("x.dat"))) << "nothing is written for a refused description";
    EXPECT_EQ(Run({"def", Path("missing.json"), "-o", Path("x.dat")}), 1);
    EXPECT_EQ(Run({"def", Path("def.json")}), 2);
    EXPECT_EQ(Run({"info", Path("def.json")}), 2);

    ASSERT_EQ(Run({"def", Path("def.json"), "-o", Path("effdef.dat")}), 0);
    EXPECT_EQ(Run({"info", "--def", Path("effdef.dat"), Path("effdef.dat")}), 1);
    // The command prints UTF-8; the literals here are Shift-JIS.
    EXPECT_THAT(err.str(), HasSubstr(text::sjisToUtf8("エフェクトファイル \"" + Path("effdef.dat") + "\" のヘッダが異常")));
    EXPECT_EQ(Run({"info", "--def", Path("effdef.dat"), Path("none.dat")}), 1);
}

TEST_F(EffectToolTest, ARendererMakesItsEffectManagerAndEndsItsEffects)
{
    tools::effect::Definition definition;
    definition.images.resize(1);
    tools::effect::EffectFile file;
    file.roots.resize(1);
    file.roots[0].rootPart.events = {{0, 3, {0, -1, 0}}, {100, 0, {}}};
    Write("effdef.dat", tools::effect::WriteDefinition(definition));
    Write("effdata.dat", tools::effect::WriteEffects(file));
    lfmTerm();
    lfmSetAppDirectory(directory.string().c_str());
    const int pack = lfmRegistPack("");

    {
        tools::effect::HeadlessRenderer headless;
        L3DRenderer& renderer = headless.Get();
        L3DEffectManager* manager = l3dGetEffectManager(renderer);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->renderer, &renderer);
        EXPECT_EQ(renderer.seManager.Get(), nullptr) << "no sound-effect manager without a sound manager";
        manager->SetProp(pack, "effdef");
        const dbtl::rcptr<L3D_EFFECT_DATA> data = manager->LoadData(renderer.systemName, pack, "effdata");
        ASSERT_EQ(data->rootCount, 1u);
        manager->PlayNoTrail(data.Get(), 0, L3D_EFFECT_LIFE_UNLIMITED, LVec3{0, 0, 0}, LQuat{0, 0, 0, 1},
                             LVec3{1, 1, 1}, nullptr, nullptr);
        manager->Task();
        ASSERT_NE(manager->activeHead, nullptr);
        renderer.StopAll();
        EXPECT_EQ(manager->activeHead, nullptr);
        renderer.Release();
        EXPECT_FALSE(data->loaded) << "the renderer's end unloads the effect files it kept";
    }
    lfmTerm();
}

} // namespace
