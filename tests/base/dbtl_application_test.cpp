/*
 * Tests the application object's command-line splitting, its module path handling, and the program
 * entry that wraps a game's main routine. _SplitCommandLine appends one DList entry per argument
 * and returns how many it added. ArgumentsOf turns such a list back into strings for comparison.
 * DProgramMain is checked through FakeAppMain, which records what it could observe while the
 * application was live into the global seen. The test can then inspect that record after the entry
 * has returned and the application is gone.
 */
#include "base/dbtl/dapplication.h"
#include "base/dbtl/ddebug.h"
#include "base/dbtl/dmain.h"
#include "base/dbtl/dmath.h"
#include "base/dbtl/dpath.h"
#include "base/kov/kovmodule.h"
#include "base/pack/lfm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Walks the list from the head position to the end position and copies each element's text, so the
// vector keeps the order the splitter produced.
std::vector<std::string> ArgumentsOf(dbtl::DList<char>& list)
{
    std::vector<std::string> arguments;
    for (auto position = list.GetHeadPosition(); position != list.GetEndPosition();
         position = list.GetNextPosition(position))
        arguments.emplace_back(list.GetAt(position).Get());
    return arguments;
}

struct CommandLineCase {
    const char* commandLine;
    std::vector<std::string> arguments;
};

TEST(DApplication, SplitCommandLineTable)
{
    // Each row pairs a raw command line with the arguments it must yield. Blanks and tabs separate
    // arguments, and quotes group text even in mid-word. A doubled quote gives one literal quote,
    // and an unclosed quote runs to the end. A double-byte lead byte keeps its trail byte from
    // acting as a blank or a quote.
    const CommandLineCase cases[] = {
        {"", {}},
        {" \t ", {}},
        {"\"\"", {"\""}},
        {"p \"q r\" s", {"p", "q r", "s"}},
        {"x\"y z\"w", {"xy zw"}},
        {"a\tb  c", {"a", "b", "c"}},
        {"\"a \"\"b\"\" c\"", {"a \"b\" c"}},
        {"\"open to the end", {"open to the end"}},
        {"\"\"\"x\"", {"\"x"}},
        {"--lounge 0x1F4 7", {"--lounge", "0x1F4", "7"}},
        {"\x81\x20x \x81\x22y", {"\x81\x20x", "\x81\x22y"}}, // trail bytes 0x20 and 0x22
        {"\"\x83\x5C \x83\x22\"", {"\x83\x5C \x83\x22"}},
        {"ab\x81", {"ab\x81"}}, // a lead byte before the end stands alone
    };
    for (const CommandLineCase& c : cases) {
        dbtl::DList<char> list;
        // Three checks are made: the returned count, the texts, and the list's own count. A
        // splitter that returns the right number but adds extra entries still fails.
        EXPECT_EQ(dbtl::DApplication::_SplitCommandLine(c.commandLine, list), c.arguments.size()) << c.commandLine;
        EXPECT_EQ(ArgumentsOf(list), c.arguments) << c.commandLine;
        EXPECT_EQ(list.GetCount(), c.arguments.size());
    }
}

TEST(DApplication, SplittingAppendsToTheArgumentsThere)
{
    dbtl::DList<char> list;
    // The first call leaves "one" in the list, so the second call's return value counts only its
    // own two arguments, not the list's total of three.
    dbtl::DApplication::_SplitCommandLine("one", list);
    EXPECT_EQ(dbtl::DApplication::_SplitCommandLine("two three", list), 2u);
    EXPECT_EQ(ArgumentsOf(list), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(DApplication, ModuleNameAndDirectory)
{
    dbtl::DApplication application;
    // Backslashes become forward slashes and the directory keeps its trailing separator. The
    // module name drops both the directory and the extension.
    application._SetModulePath("C:\\Games\\Run\\play.exe");
    EXPECT_STREQ(application.GetModuleName().Text(), "play");
    EXPECT_STREQ(application.GetAppDirectory().Text(), "C:/Games/Run/");

    dbtl::DApplication running;
    // Init with no command line takes the running test binary's own path, so the directory must
    // match kovModuleDirectory and no arguments are collected.
    running.Init(nullptr);
    EXPECT_EQ(running.GetAppDirectory().Text(), kovModuleDirectory());
    EXPECT_EQ(std::string(running.GetModuleName().Text()), "test_base");
    EXPECT_STREQ(running.GetMakerName().Text(), "Quennavorthine");
    EXPECT_EQ(running.GetArguments().GetCount(), 0u);
}

// What the fake game's main routine saw of the program entry.
struct Seen {
    std::vector<std::string> calls;
    std::vector<std::string> arguments;
    std::string packPath;
    float sine = 0;
};
// This is global because FakeAppMain is a plain function with no context argument.
// RunsTheGameInOrderAndReturnsItsExitCode resets it before calling the entry.
Seen seen;

int FakeAppMain()
{
    seen.calls.push_back("appMain");
    dbtl::DApplication* application = dbtl::DGetApplication();
    if (!application)
        return -1;
    seen.arguments = ArgumentsOf(application->GetArguments());
    lfmTerm();
    char path[dbtl::kPathSize];
    lfmGetPackFileName(lfmRegistPack(""), path, "sys/base.dat");
    seen.packPath = path;
    lfmTerm();
    // Reading the sine table at index 1024 shows the table was filled before the game routine ran;
    // the test expects exactly 1.0 there.
    seen.sine = dbtl::DMathSinTable[1024];
    return 7;
}

TEST(DProgramMain, RunsTheGameInOrderAndReturnsItsExitCode)
{
    seen = {};
    // Arguments come as UTF-8 (here U+30BD U+8868, whose Shift-JIS trail
    // bytes are 0x5C).
    const char* argv[] = {"faceoff", "plain", "with blank", "\"quoted\"", "a\"b", "", "\"",
        "\xE3\x82\xBD\xE8\xA1\xA8", "end\\"};
    dbtl::DDebug::Global().SetEnabled(true);
    const dbtl::DProgram program{
        FakeAppMain,
        [] { seen.calls.push_back("load plug-ins"); },
        [] { seen.calls.push_back("unload plug-ins"); },
    };

    // The first argv entry is the program name and is not passed on, and the empty entry
    // disappears. Literal quotes and a trailing backslash survive, and the UTF-8 entry arrives as
    // its double-byte bytes.
    const int exitCode = dbtl::DProgramMain(std::size(argv), const_cast<char**>(argv), program);

    EXPECT_EQ(exitCode, 7);
    // Plug-ins load before the game routine and unload after it, and the routine's return value 7
    // becomes the exit code.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"load plug-ins", "appMain", "unload plug-ins"}));
    EXPECT_EQ(seen.arguments,
        (std::vector<std::string>{"plain", "with blank", "\"quoted\"", "a\"b", "\"", "\x83\x5C\x95\x5C", "end\\"}));
    EXPECT_EQ(seen.packPath, kovModuleDirectory() + "sys/base.dat");
    EXPECT_EQ(seen.sine, 1.0f);
    // After the entry returns, the global application is unset, and the debug output enabled above
    // has been turned off again.
    EXPECT_EQ(dbtl::DGetApplication(), nullptr);
    EXPECT_FALSE(dbtl::DDebug::Global().IsEnabled());
    // Clears the lfm app directory so later tests in the binary do not see the module directory
    // still set.
    lfmSetAppDirectory("");
}

TEST(DProgramMain, PlugInStepsAreOptional)
{
    const char* argv[] = {"faceoff"};
    // Null load and unload steps are accepted, and the entry still runs the game routine and
    // returns its 0.
    const dbtl::DProgram program{[] { return 0; }, nullptr, nullptr};
    EXPECT_EQ(dbtl::DProgramMain(1, const_cast<char**>(argv), program), 0);
    lfmSetAppDirectory("");
}

} // namespace
