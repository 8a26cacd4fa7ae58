// The faceoff program run headless in a directory of its own: exit codes,
// the log and the parameter file.
#include "tools/aafc/aafc.h"
#include "tools/ver/ver_writer.h"

#include "program_support.h"
#include "tests/base/kov_test_support.h"
#include "tests/base/user_things.h"
#include "tests/demo/demo_test_support.h"

#include "base/kov/kovini.h"
#include "base/kov/kovutf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr int WAIT_LIMIT_MS = 60'000;

// A copy of the program (a hard link where possible) with its version
// file, and data directories of its own.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code error;
        fs::create_hard_link(FACEOFF_PROGRAM, temp / "faceoff", error);
        if (error)
            fs::copy_file(FACEOFF_PROGRAM, temp / "faceoff");
        std::string failure;
        ASSERT_TRUE(ver::write(temp / "ver", 3, failure)) << failure;
        fs::create_directories(temp / "data");
    }

    // Packs one set of the compiled test scripts into the program's system
    // archive.
    void useTestContent(const std::string& set)
    {
        aafc::write(temp / "system.dat", aafc::collect(std::string(FACEOFF_APP_TEST_SCRIPTS) + "/" + set));
    }

    // The demo's archives beside the program.
    void useDemoContent()
    {
        for (const char* archive : {"system.dat", "res.dat"})
            fs::copy_file(fs::path(FACEOFF_PROGRAM).parent_path() / archive, temp / archive);
    }

    // The log flushed after every line, so a test can watch it, and asked
    // for errors only (the start-up logs information all the same).
    void flushLogLines(const std::string& folder)
    {
        fs::create_directories(temp / ("data/" + folder));
        std::ofstream(temp / ("data/" + folder + "faceoff.ini")) << "[debug]\nfileFlush=1\nlevel=error\n";
    }

    pid_t start(const std::vector<std::string>& arguments, const std::string& data = "")
    {
        return apptest::spawn(temp / "faceoff", arguments,
            apptest::headlessEnvironment(data.empty() ? temp / "data" : data, temp / "config", temp.path()));
    }

    // A start whose standard error goes to the file "stderr", in the
    // headless environment or the one given.
    int runCapturingErrors(const std::vector<std::string>& arguments, std::vector<std::string> env = {})
    {
        if (env.empty())
            env = apptest::headlessEnvironment(temp / "data", temp / "config", temp.path());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string path = temp / "stderr";
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const pid_t pid = apptest::spawn(temp / "faceoff", arguments, std::move(env), &actions);
        posix_spawn_file_actions_destroy(&actions);
        return finish(pid);
    }

    std::string errors() const
    {
        const kovtest::Bytes bytes = kovtest::readFile(temp / "stderr");
        return std::string(bytes.begin(), bytes.end());
    }

    // The exit code, or -1 when the program was killed or did not end.
    static int finish(pid_t pid) { return apptest::finish(pid, WAIT_LIMIT_MS); }

    int run(const std::vector<std::string>& arguments) { return finish(start(arguments)); }

    std::string log(const std::string& folder, const std::string& name = "faceoff.log") const
    {
        const kovtest::Bytes bytes = kovtest::readFile(temp / ("data/" + folder + name));
        return std::string(bytes.begin(), bytes.end());
    }

    bool waitForLog(const std::string& folder, const std::string& text, const std::string& name = "faceoff.log") const
    {
        for (int waited = 0; waited < WAIT_LIMIT_MS; waited += 10) {
            if (log(folder, name).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    kovtest::TempDir temp;
};

TEST_F(Program, SigtermEndsTheHeadlessGameWithExitOneAfterSavingTheParameters)
{
    // The demo's content: its title runs until it is told to end.
    useDemoContent();
    flushLogLines("faceoff/");
    const pid_t pid = start({});
    ASSERT_TRUE(waitForLog("faceoff/", "parameter file")) << log("faceoff/");
    // The title's first frame, which grows the parameters.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    EXPECT_EQ(finish(pid), 1);
    const std::string text = log("faceoff/");
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF[Mes] Message: [_loadResource] load resource \"system.dat\"\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Info] Information: [appInit] This is logger of netsync\r\n"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(temp / "data/faceoff.log")); // the early log moved into the game's folder
    EXPECT_NE(text.find("[Mes] Message: [Config::init] game version is \"3\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Mes] Message: [System::shutdown] save parameter file\r\n"), std::string::npos) << text;
    EXPECT_EQ(kovtest::readFile(temp / "data/faceoff/faceoff.prm"), demotest::titleParameters());
}

TEST_F(Program, WithoutTheFirstScreensScriptTheStartEndsWithItsErrorAndExitOne)
{
    // The start-up scripts, but no resource archive with the screens.
    fs::copy_file(fs::path(FACEOFF_PROGRAM).parent_path() / "system.dat", temp / "system.dat");
    flushLogLines("faceoff/");
    EXPECT_EQ(run({}), 1);
    const std::string text = log("faceoff/");
    // The archive to put back is named, not only the script it would hold.
    EXPECT_NE(text.find(kovUtf16ToUtf8(
                  u"[Err] Error: [AppMain] \"start/main.cnut\"を開けません。 resource \"res.dat\" is not exist.\r\n")),
        std::string::npos)
        << text;
}

TEST_F(Program, WithoutAnyArchiveTheFirstMissingFileNamesTheArchives)
{
    EXPECT_EQ(run({}), 1);
    const std::string text = log("") + log("faceoff/");
    EXPECT_NE(text.find(kovUtf16ToUtf8(u"\"sys/renderer.csa\" を開けませんでした。 resource \"system.dat\" is not "
                                       u"exist. resource \"res.dat\" is not exist.\r\n")),
        std::string::npos)
        << text;
}

// No settings ask for flushing: every line is on disk all the same.
TEST_F(Program, AKilledGameLeavesTheLinesItLogged)
{
    fs::copy_file(fs::path(FACEOFF_PROGRAM).parent_path() / "system.dat", temp / "system.dat");
    const pid_t pid = start({});
    ASSERT_TRUE(waitForLog("faceoff/", "parameter file")) << log("faceoff/");
    kill(pid, SIGKILL);
    EXPECT_EQ(finish(pid), -1);
    EXPECT_NE(log("faceoff/").find("[Mes] Message: [Config::init] game version is \"3\"\r\n"), std::string::npos);
}

TEST_F(Program, ADamagedSystemArchiveIsExplainedInTheLog)
{
    std::ofstream(temp / "system.dat", std::ios::binary) << "not an archive at all";
    EXPECT_EQ(run({}), 1);
    const std::string text = log("");
    EXPECT_NE(text.find("[Err] Error: [_loadResource] \xE3\x83\xAA\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9"
                        "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\"system.dat\""),
        std::string::npos)
        << text;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Without a display every message box is one line "caption: text" on
// standard error; the log holds each once too: a report's box by the
// report's own line, the launcher's note (a saved pad that is not attached)
// by a line of its own.
TEST_F(Program, WithoutADisplayMessageBoxesReachStandardErrorAndTheLogOnceEach)
{
    fs::copy_file(fs::path(FACEOFF_PROGRAM).parent_path() / "system.dat", temp / "system.dat");
    flushLogLines("faceoff/");
    EXPECT_EQ(run({}), 1); // the first start stores the launcher's settings
    const kovtest::Bytes stored = kovtest::readFile(temp / "data/faceoff/faceoff.ini");
    std::string ini(stored.begin(), stored.end());
    const size_t section = ini.find("[Config]");
    ASSERT_NE(section, std::string::npos) << ini;
    ini.insert(ini.find('\n', section) + 1, "inputPad0Instance=12345678_9abcdef0_12345678_9abcdef0\r\ninputPad0Type=0\r\n");
    std::ofstream(temp / "data/faceoff/faceoff.ini", std::ios::binary) << ini;
    EXPECT_EQ(runCapturingErrors({}), 1);
    const std::string note = kovUtf16ToUtf8(u"Controller setting: 前回使用したコントローラが見つかりませんでした。");
    const std::string error =
        kovUtf16ToUtf8(u"Error: [AppMain] \"start/main.cnut\"を開けません。 resource \"res.dat\" is not exist.");
    const std::string err = errors();
    EXPECT_EQ(occurrences(err, note + "\n"), 1u) << err;
    EXPECT_EQ(occurrences(err, "[Err]: " + error + "\n"), 1u) << err;
    const std::string text = log("faceoff/");
    EXPECT_EQ(occurrences(text, "[Mes] " + note + "\r\n"), 1u) << text;
    EXPECT_EQ(occurrences(text, "[Err] " + error + "\r\n"), 1u) << text;
}

// Two copies at once in one data folder: the second writes a log of its own
// and leaves the first one's whole.
TEST_F(Program, TwoCopiesAtOnceLeaveBothLogsWhole)
{
    for (const char* archive : {"system.dat", "res.dat"})
        fs::copy_file(fs::path(FACEOFF_PROGRAM).parent_path() / archive, temp / archive);
    flushLogLines("faceoff/");
    const pid_t first = start({});
    ASSERT_TRUE(waitForLog("faceoff/", "parameter file")) << log("faceoff/");
    const pid_t second = start({});
    ASSERT_TRUE(waitForLog("faceoff/", "parameter file", "faceoff.2.log")) << log("faceoff/", "faceoff.2.log");
    kill(first, SIGTERM);
    kill(second, SIGTERM);
    EXPECT_EQ(finish(first), 1);
    EXPECT_EQ(finish(second), 1);
    for (const char* name : {"faceoff.log", "faceoff.2.log"}) {
        SCOPED_TRACE(name);
        const std::string text = log("faceoff/", name);
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF[Mes] Message: [_loadResource] load resource \"system.dat\"\r\n", 0), 0u)
            << text;
        EXPECT_EQ(occurrences(text, "[Mes] Message: [System::shutdown] save parameter file\r\n"), 1u) << text;
        EXPECT_EQ(text.find('\0'), std::string::npos);
    }
}

TEST_F(Program, LoungeArgumentsWithAZeroEndTheStartWithExitOne)
{
    EXPECT_EQ(run({"--lounge", "1234", "0"}), 1);
    EXPECT_NE(log("").find("This is logger of netsync"), std::string::npos);
    EXPECT_NE(log("").find("[Info] Information: [AppMain] The start was called off: the launcher was cancelled or "
                           "the lounge's arguments were refused.\r\n"),
        std::string::npos)
        << log("");
    EXPECT_FALSE(fs::exists(temp / "data/faceoff.prm"));
}

TEST_F(Program, AnErrorInTheConfigurationScriptEndsTheStartWithItsReportAndExitOne)
{
    // An argument of the wrong type, and more pads than the launcher has
    // rows for (which the launcher would refuse as if it were cancelled).
    for (const auto& [set, error] : {std::pair{"argument_error", "[Err] [] Script Error: get integer from stack(2)\r\n"},
             std::pair{"pad_count", "[Err] [] Script Error: index out of range(5)\r\n"}}) {
        SCOPED_TRACE(set);
        useTestContent(set);
        EXPECT_EQ(run({}), 1);
        const std::string text = log("");
        EXPECT_NE(text.find(error), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(temp / "data/faceoff.prm"));
    }
}

// An automated battle that ends as it should, but whose parameter file
// cannot be saved, ends with 1: the file has outgrown the file-size limit
// the program runs under, whose signal must not end the program in the
// middle of the save. The log stays with every line, in its place or, with
// a folder there, beside the data folder; the parameter file stays whole.
TEST_F(Program, AParameterFileThatCannotBeSavedEndsWithOneAndKeepsTheLog)
{
    useDemoContent();
    struct Case {
        const char* what;
        std::string logFolder;
    };
    const Case cases[] = {{"the log in its place", "faceoff/"}, {"a folder in the log's place", ""}};
    constexpr rlim_t limit = 128 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp / "data");
        fs::create_directories(temp / "data/faceoff");
        // A string after the title's own grows the file beyond the limit;
        // the log stays well within it.
        std::vector<int32_t> integers(demotest::kIntegerParameters, 0);
        integers[16] = demotest::kBrains;
        integers[19] = 200;
        std::vector<std::string> strings(demotest::kStringParameters);
        strings.push_back(std::string(limit, 'x'));
        const kovtest::Bytes parameters = demotest::parameterFile(integers, strings);
        kovtest::writeFile(temp / "data/faceoff/faceoff.prm", parameters);
        if (c.logFolder.empty())
            fs::create_directory(temp / "data/faceoff/faceoff.log");
        rlimit before {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const rlimit limited{limit, before.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const pid_t pid = start({});
        setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_EQ(finish(pid), 1);
        const std::string text = log(c.logFolder);
        EXPECT_NE(text.find("[Mes] Message: [System::shutdown] save parameter file\r\n[Err] Error: [File::"),
            std::string::npos)
            << text;
        EXPECT_EQ(kovtest::readFile(temp / "data/faceoff/faceoff.prm"), parameters);
        EXPECT_EQ(kovtest::namesIn(temp / "data/faceoff"),
            (std::vector<std::string>{"faceoff.ini", "faceoff.log", "faceoff.prm"}));
    }
}

// A data folder far longer than 260 bytes holds the whole log and the ini
// the start writes, and nothing is written under a cut name.
TEST_F(Program, ALongDataFolderHoldsTheWholeLogAndIni)
{
    useDemoContent();
    std::string data = temp / "data";
    for (char part = 'a'; data.size() <= 300; ++part)
        data += "/" + std::string(60, part);
    fs::create_directories(data + "/faceoff");
    kovtest::writeFile(data + "/faceoff/faceoff.prm", demotest::titleParameters({{16, 9}}));
    EXPECT_EQ(finish(start({}, data)), 1);
    const kovtest::Bytes bytes = kovtest::readFile(data + "/faceoff/faceoff.log");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("[Mes] Message: [_loadResource] load resource \"system.dat\""), std::string::npos) << text;
    EXPECT_NE(text.find("automated run: unknown mode 9"), std::string::npos) << text;
    EXPECT_NE(text.find("[Mes] Message: [System::shutdown] save parameter file"), std::string::npos) << text;
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(temp / "data"))
        if (!entry.is_directory())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{data + "/faceoff/faceoff.ini", data + "/faceoff/faceoff.log",
                         data + "/faceoff/faceoff.prm"}));
}

// A pipe or a folder where the ini or the replay should be is refused with
// an error naming it; nothing waits for the pipe's other end.
TEST_F(Program, AnIniOrReplayThatIsNotAFileEndsTheStartWithAnErrorNamingIt)
{
    useDemoContent();
    struct Case {
        const char* what;
        std::string path;
        bool pipe;
        std::string error;
    };
    const std::string ini = temp / "data/faceoff/faceoff.ini";
    const std::string replay = temp / "replay.rpy";
    const Case cases[] = {
        {"an ini that is a pipe", ini, true, "[Err] Error: [kovIni] \"" + ini + "\" is not a regular file"},
        {"an ini that is a folder", ini, false, "[Err] Error: [kovIni] \"" + ini + "\" is not a regular file"},
        {"a replay that is a pipe", replay, true, "[Err] Error: [File::create] \"" + replay + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp / "data");
        fs::remove(replay);
        fs::create_directories(temp / "data/faceoff");
        kovtest::writeFile(temp / "data/faceoff/faceoff.prm",
            demotest::titleParameters({{16, demotest::kReplay}, {19, 200}}, {{4, replay}}));
        if (c.pipe)
            ASSERT_EQ(mkfifo(c.path.c_str(), 0600), 0);
        else
            fs::create_directory(c.path);
        EXPECT_EQ(run({}), 1);
        const std::string text = log("faceoff/");
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
}

// What stands in the place of a per-user file and is not a file of the
// kind the program writes is refused or told (on standard error, as the box
// of a run without a display, and in the log), naming it, and left as it
// is. Each run would otherwise end at once with 0: a battle of two brains
// limited to one frame. The parameter file and the ini end the start with
// 1, its log in the usual place. A log that cannot be opened leaves the log
// where the start opened it, with every line (0); a log on a full device
// loses its lines (1).
TEST_F(Program, PerUserFilesOfTheWrongKindAreRefusedOrToldNamingThemAndLeftAsTheyAre)
{
    useDemoContent();
    enum Kind { Pipe, Socket, Folder, FullDevice, Oversize };
    struct Case {
        const char* what;
        std::string path;
        Kind kind;
        int exitCode;
        std::string caption;
        std::string text;
        const char* logFolder; // where the log with the text is, if anywhere
    };
    const std::string folder = temp / "data/faceoff/";
    const std::string prm = folder + "faceoff.prm";
    const std::string ini = folder + "faceoff.ini";
    const std::string logFile = folder + "faceoff.log";
    const std::string prmError = "Error: [System::init] parameter file \"" + prm + "\" is not a regular file";
    const std::string iniError = "Error: [kovIni] \"" + ini + "\" is not a regular file";
    const std::string logKept = "Warning: [kovLog] the log \"" + logFile
        + "\" is not a regular file; the log stays at \"" + temp / "data/faceoff.log\"";
    const Case cases[] = {
        {"a parameter file that is a pipe", prm, Pipe, 1, "[Err]", prmError, "faceoff/"},
        {"a parameter file that is a socket", prm, Socket, 1, "[Err]", prmError, "faceoff/"},
        {"a parameter file that is a folder", prm, Folder, 1, "[Err]", prmError, "faceoff/"},
        {"an ini that is a pipe", ini, Pipe, 1, "[Err]", iniError, "faceoff/"},
        {"an ini that is a socket", ini, Socket, 1, "[Err]", iniError, "faceoff/"},
        {"an ini that is a folder", ini, Folder, 1, "[Err]", iniError, "faceoff/"},
        {"an ini over the size cap", ini, Oversize, 1, "[Err]",
            "Error: [kovIni] \"" + ini + "\" is larger than 1048576 bytes", "faceoff/"},
        {"a log that is a pipe", logFile, Pipe, 0, "[Warn]", logKept, ""},
        {"a log that is a folder", logFile, Folder, 0, "[Warn]", logKept, ""},
        {"a log on a full device", logFile, FullDevice, 1, "[Warn]",
            "Warning: [kovLog] a line could not be written to the log \"" + logFile + "\"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp / "data");
        fs::create_directories(folder);
        if (c.path != prm)
            kovtest::writeFile(prm, demotest::titleParameters({{16, demotest::kBrains}, {19, 1}}));
        switch (c.kind) {
        case Pipe:
            ASSERT_EQ(mkfifo(c.path.c_str(), 0600), 0);
            break;
        case Socket:
            ASSERT_TRUE(kovtest::makeSocketFile(c.path));
            break;
        case Folder:
            fs::create_directory(c.path);
            break;
        case FullDevice:
            fs::create_symlink("/dev/full", c.path);
            break;
        case Oversize:
            kovtest::writeFile(c.path, {});
            fs::resize_file(c.path, uint64_t{3} << 30);
            break;
        }
        const fs::file_type kind = fs::symlink_status(c.path).type();
        EXPECT_EQ(runCapturingErrors({}), c.exitCode);
        const std::string err = errors();
        EXPECT_EQ(occurrences(err, c.caption + ": " + c.text), 1u) << err;
        EXPECT_EQ(fs::symlink_status(c.path).type(), kind);
        EXPECT_FALSE(fs::exists(c.path + ".tmp"));
        if (c.kind == Oversize) {
            EXPECT_EQ(fs::file_size(c.path), uint64_t{3} << 30);
        }
        if (c.logFolder) {
            const std::string text = log(c.logFolder);
            EXPECT_EQ(occurrences(text, c.caption + " " + c.text), 1u) << text;
            EXPECT_EQ(text.rfind("\xEF\xBB\xBF[Mes] Message: [_loadResource] load resource \"system.dat\"\r\n", 0), 0u);
        }
    }
}

// An ini that a start reads, at the read cap with LF line ends: the
// launcher's save would write it back with CRLF, past the cap, which every
// later start would refuse. The save is refused with a warning naming the
// file and the cap, the file stays as it was, and the next start reads it
// and runs as the first did.
TEST_F(Program, AnIniTheSaveWouldTakePastTheReadCapStaysAsItWasAndReadsAgain)
{
    useDemoContent();
    fs::create_directories(temp / "data/faceoff");
    const std::string ini = temp / "data/faceoff/faceoff.ini";
    const std::string head = "[Config]\ndefault=1\n";
    const std::string text = head + std::string(KOV_INI_MAX_BYTES - head.size() - 1, ';') + "\n";
    kovtest::writeFile(ini, kovtest::Bytes(text.begin(), text.end()));
    const std::string warning = "[Warn] Warning: [kovIni] \"" + ini
        + "\" would be larger than 1048576 bytes, more than any settings file holds; it is left as it is\r\n";
    for (const char* which : {"the first start", "the next start"}) {
        SCOPED_TRACE(which);
        // A battle of two brains limited to one frame; the run clears its mode.
        kovtest::writeFile(
            temp / "data/faceoff/faceoff.prm", demotest::titleParameters({{16, demotest::kBrains}, {19, 1}}));
        EXPECT_EQ(run({}), 0);
        EXPECT_TRUE(kovtest::readFile(ini) == kovtest::Bytes(text.begin(), text.end())) << "the ini changed";
        const std::string logged = log("faceoff/");
        EXPECT_EQ(occurrences(logged, warning), 1u) << logged;
        EXPECT_EQ(logged.find("[Err]"), std::string::npos) << logged;
    }
}

// An X display where no server answers (no socket of that number): the run
// goes on without a display, as with SDL's dummy drivers, and one line on
// standard error and in the log says so; the battle of one frame ends as
// it does headless.
TEST_F(Program, ADisplayThatDoesNotAnswerGivesAHeadlessRunThatSaysSo)
{
    useDemoContent();
    fs::create_directories(temp / "data/faceoff");
    kovtest::writeFile(
        temp / "data/faceoff/faceoff.prm", demotest::titleParameters({{16, demotest::kBrains}, {19, 1}}));
    int number = 99;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        ++number;
    const std::string display = ":" + std::to_string(number);
    std::vector<std::string> env = apptest::headlessEnvironment(temp / "data", temp / "config", temp.path());
    std::erase_if(env, [](const std::string& entry) { return entry.rfind("SDL_VIDEODRIVER=", 0) == 0; });
    env.push_back("DISPLAY=" + display);
    // With a display named, SDL's input-method set-up reaches the session
    // bus through libdbus, which keeps a block the leak checker counts.
    std::erase_if(env, [](const std::string& entry) { return entry.rfind("ASAN_OPTIONS=", 0) == 0; });
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
    EXPECT_EQ(runCapturingErrors({}, env), 0);
    const std::string line = "Warning: [_kovMswInit] the display \"" + display
        + "\" could not be opened; the run goes on without a display";
    const std::string err = errors();
    EXPECT_EQ(occurrences(err, "[Warn]: " + line + "\n"), 1u) << err;
    const std::string text = log("faceoff/");
    EXPECT_EQ(occurrences(text, "[Warn] " + line + "\r\n"), 1u) << text;
}

} // namespace
