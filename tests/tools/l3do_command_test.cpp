/*
 * Tests the l3do command. build turns a JSON description into a .dgo model, with an optional
 * --version and --compile, and info prints counts of what a model holds. Each case compares exit
 * codes and looks for messages in the error stream, converting Shift-JIS expectations to UTF-8
 * first. Every test runs in a directory of its own, removed afterwards.
 */
#include "base/text/convert.h"
#include "tools/l3do/l3do_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class L3doCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // The random seed and the test name keep the directories of separate runs and tests apart.
        directory = fs::temp_directory_path() /
                    ("l3do_command_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    std::string Path(const char* name) const { return (directory / name).string(); }

    // Written in text mode, since the descriptions are JSON text.
    void WriteText(const char* name, const std::string& text) const { std::ofstream(Path(name)) << text; }

    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        return tools::RunL3doCommand(arguments, out, err);
    }

    fs::path directory;
    std::ostringstream out;
    std::ostringstream err;
};

// A skinned triangle whose bone weighs one corner, an animation and a
// collision group with a sphere. The model's name is Japanese, escaped since
// narrow literals here are Shift-JIS.
const char kDescription[] = R"({
  "name": "\u30e2\u30c7\u30eb",
  "parts": [{
    "name": "body", "colors": [4294967295], "texcoords": [[0, 0]],
    "matGroups": [{"materialName": "skin", "primitiveCount": 1, "indices": [0, 1, 2],
                   "corners": [[0, 0, 0, 0], [1, 0, 0, 0], [2, 0, 0, 0]],
                   "positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "normals": [[0, 0, 1]]}],
    "weightMaps": [{"name": "w", "entries": [{"matGroup": 0, "corner": 1, "a": [0.5, 0, 0]}]}],
    "bones": [{"name": "root", "weightMap": "w", "children": [{"name": "tip"}]}]
  }],
  "collGroups": [{"name": "hit", "type": 3, "spheres": [{"part": 1, "bone": 2, "radius": 2}]}],
  "anims": [{"name": "idle", "endFrame": 10, "tracks": [{"part": 1, "keys": [{"frame": 0}, {"frame": 10}]}]}]
})";

TEST_F(L3doCommand, BuildsAndDescribesAModel)
{
    WriteText("model.json", kDescription);
    // --compile is asked for here, which the version 1 case below shows needs runtime groups.
    ASSERT_EQ(Run({"build", Path("model.json"), "-o", Path("model.dgo"), "--compile"}), 0) << err.str();
    ASSERT_EQ(Run({"info", Path("model.dgo")}), 0) << err.str();
    const std::string info = out.str();
    // The two bones are "root" and its child "tip"; the animation's two keys sit at frames 0 and
    // 10.
    for (const char* line : {"parts 1\n", "material groups 1\n", "runtime groups 1\n", "bones 2\n",
                             "collision groups 1\n", "spheres 1\n", "animations 1\n", "tracks 1\n", "keys 2\n"})
        EXPECT_NE(info.find(line), std::string::npos) << line;

    // Version 3 stores no collision groups; version 1 no runtime groups.
    ASSERT_EQ(Run({"build", Path("model.json"), "-o", Path("v3.dgo"), "--version", "3", "--compile"}), 0);
    ASSERT_EQ(Run({"info", Path("v3.dgo")}), 0);
    EXPECT_NE(out.str().find("collision groups 0\n"), std::string::npos);
    EXPECT_NE(out.str().find("runtime groups 1\n"), std::string::npos);
    // Version 1 is built without --compile; the failure cases show it fails with --compile.
    ASSERT_EQ(Run({"build", Path("model.json"), "-o", Path("v1.dgo"), "--version", "1"}), 0);
    ASSERT_EQ(Run({"info", Path("v1.dgo")}), 0);
    EXPECT_NE(out.str().find("runtime groups 0\n"), std::string::npos);
}

TEST_F(L3doCommand, FailuresExitNonZeroWithAMessage)
{
    WriteText("model.json", kDescription);
    WriteText("broken.json", "{\"parts\": [{\"name\": 5}]}");
    WriteText("damaged.json", R"({"parts": [{"matGroups": [{"primitiveCount": 1, "indices": [0],
                                  "corners": [[0, 0, 0, 0]], "positions": [[0, 0, 0]]}]}]})");
    // Exit code 2 marks usage errors: a bad --version, a missing -o or an unknown subcommand. Code
    // 1 marks failures to read, parse or write.
    const struct {
        std::vector<std::string> arguments;
        int code;
        const char* message;
    } cases[] = {
        {{"build", Path("missing.json"), "-o", Path("x.dgo")}, 1, "cannot read"},
        {{"build", Path("broken.json"), "-o", Path("x.dgo")}, 1, "\"name\""},
        {{"build", Path("model.json"), "-o", Path("x.dgo"), "--version", "14"}, 2, "--version"},
        {{"build", Path("model.json"), "-o", Path("x.dgo"), "--version", "1", "--compile"}, 1, "no runtime groups"},
        {{"build", Path("damaged.json"), "-o", Path("x.dgo"), "--compile"}, 1, "damaged.json\" を読み込めませんでした"},
        {{"build", Path("model.json"), "-o", directory.string()}, 1, "l3do: "},
        {{"build", Path("model.json")}, 2, "usage"},
        {{"info", Path("model.json")}, 1, "model.json\" の形式がおかしい"},
        {{"info", directory.string()}, 1, "l3do: "},
        {{"frobnicate"}, 2, "usage"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.arguments), c.code) << c.arguments[1];
        // The command prints UTF-8; the expected texts here are Shift-JIS.
        EXPECT_NE(err.str().find(text::sjisToUtf8(c.message)), std::string::npos) << err.str();
    }
    // Every case names x.dgo as output, and none may leave it behind.
    EXPECT_FALSE(fs::exists(Path("x.dgo")));
}

} // namespace
