// The built demo content: both archives hold what the game opens, every
// script of the sources is compiled into one of them, and the version file
// holds version 1.
#include "tools/aafc/aafc.h"

#include "tests/base/kov_test_support.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovutf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kProgramDir = fs::path(FACEOFF_PROGRAM).parent_path();

std::set<std::string> entriesOf(const std::string& archive)
{
    std::set<std::string> names;
    for (const KOVRA_ARCHIVE_ENTRY& entry : aafc::list(kProgramDir / archive))
        names.insert(kovUtf16ToUtf8(entry.name));
    return names;
}

class DemoArchives : public ::testing::Test {
protected:
    void SetUp() override { kovBaseInit(); }
    void TearDown() override { kovBaseTerm(); }
};

TEST_F(DemoArchives, HoldTheStartUpScriptsTheShadersTheTitleAndItsPictures)
{
    EXPECT_EQ(entriesOf("system.dat"),
        (std::set<std::string>{"sys/base.cnut", "sys/config.cnut", "sys/renderer.csa"}));
    EXPECT_EQ(entriesOf("res.dat"),
        (std::set<std::string>{"start/main.cnut", "start/bg.bmp", "start/panel.bmp", "start/cursor.bmp"}));
}

TEST_F(DemoArchives, HoldEveryScriptOfTheSourcesCompiled)
{
    std::set<std::string> packed = entriesOf("system.dat");
    packed.merge(entriesOf("res.dat"));
    size_t scripts = 0;
    for (const char* archive : {"system", "res"}) {
        const fs::path root = fs::path(FACEOFF_DEMO_SOURCE_DIR) / archive;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(root)) {
            if (file.path().extension() != ".nut")
                continue;
            ++scripts;
            const std::string name = fs::relative(file.path(), root).replace_extension(".cnut").generic_string();
            EXPECT_TRUE(packed.count(name)) << name;
        }
    }
    EXPECT_GT(scripts, 0u);
}

TEST(DemoVersion, IsOne)
{
    EXPECT_EQ(kovtest::readFile(kProgramDir / "ver"), (kovtest::Bytes{0, 0, 0, 1}));
}

} // namespace
