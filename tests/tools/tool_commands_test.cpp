// The tools' programs, run as a user would: work they cannot do ends with a
// message and a non-zero exit, never with success.

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
    int exitCode;
    std::string errorText;
};

class ToolCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(temp / "directory/inner");
        std::ofstream(temp / "directory/inner/file.txt") << "text";
        std::ofstream(temp / "plain.txt") << "not an archive";
        // A file that opens but cannot be read, for every user: the first
        // page of a process's own memory is never mapped.
        std::filesystem::create_directories(temp / "unreadable");
        std::filesystem::create_symlink("/proc/self/mem", temp / "unreadable/mem");
    }

    // Runs `program` with arguments in which "@" stands for the temporary
    // directory.
    Outcome run(const std::string& program, std::string arguments)
    {
        for (size_t at = arguments.find('@'); at != std::string::npos; at = arguments.find('@', at))
            arguments.replace(at, 1, temp.path());
        const std::string errors = temp / "stderr.txt";
        const int status = std::system(("'" + program + "' " + arguments + " >/dev/null 2>'" + errors + "'").c_str());
        std::ifstream in(errors);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
    }

    kovtest::TempDir temp;
};

TEST_F(ToolCommands, InputsThatAreNotTheFilesAskedForFailWithAMessage)
{
    const struct {
        const char* program;
        const char* arguments;
    } cases[] = {
        {FACEOFF_TOOL_AAFC, "pack @/missing @/out"},
        {FACEOFF_TOOL_AAFC, "pack @/plain.txt @/out"},
        {FACEOFF_TOOL_AAFC, "pack @/unreadable @/out"},
        {FACEOFF_TOOL_AAFC, "pack @/directory @/directory"},
        {FACEOFF_TOOL_AAFC, "list @/directory"},
        {FACEOFF_TOOL_AAFC, "list @/missing"},
        {FACEOFF_TOOL_AAFC, "list @/unreadable/mem"},
        {FACEOFF_TOOL_AAFC, "extract @/directory @/out"},
        {FACEOFF_TOOL_AAFC, "extract @/missing @/out"},
        {FACEOFF_TOOL_DMF, "pack @/out @/directory"},
        {FACEOFF_TOOL_DMF, "pack @/out @/missing"},
        {FACEOFF_TOOL_DMF, "pack @/out @/unreadable/mem"},
        {FACEOFF_TOOL_DMF, "pack @/directory @/plain.txt"},
        {FACEOFF_TOOL_DMF, "list @/directory"},
        {FACEOFF_TOOL_DMF, "list @/missing"},
        {FACEOFF_TOOL_DMF, "list @/unreadable/mem"},
        {FACEOFF_TOOL_DMF, "extract @/directory @/out"},
        {FACEOFF_TOOL_DMF, "extract @/missing @/out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.program).filename().string() + " " + c.arguments);
        const Outcome outcome = run(c.program, c.arguments);
        EXPECT_NE(outcome.exitCode, 0);
        EXPECT_NE(outcome.errorText, "");
        EXPECT_FALSE(std::filesystem::exists(temp / "out"));
    }
}

} // namespace
