// The built program on its built-in content, as `scripts/run` starts it,
// headless in a child process with data directories of its own.
#include "tests/demo/demo_test_support.h"

#include "tests/app/program_support.h"
#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kTitleWaitLimitMs = 60'000;

class DemoProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log written line by line, so that the test can watch it.
        fs::create_directories(temp / "data/faceoff");
        std::ofstream(temp / "data/faceoff/faceoff.ini") << "[debug]\nfileFlush=1\n";
    }

    std::string log() const
    {
        const kovtest::Bytes bytes = kovtest::readFile(temp / "data/faceoff/faceoff.log");
        return std::string(bytes.begin(), bytes.end());
    }

    bool waitForLog(const std::string& text) const
    {
        for (int waited = 0; waited < kTitleWaitLimitMs; waited += 10) {
            if (log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    kovtest::TempDir temp;
};

TEST_F(DemoProgram, RunsTheTitleUntilSigtermThenSavesTheParametersAndEndsWithOne)
{
    const pid_t pid =
        apptest::spawn(FACEOFF_PROGRAM, {}, apptest::headlessEnvironment(temp / "data", temp / "config", temp.path()));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForLog("parameter file")) << log();
    // The title waits for a choice: still running a while later.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);
    kill(pid, SIGTERM);
    EXPECT_EQ(apptest::finish(pid, kTitleWaitLimitMs), 1);

    const std::string text = log();
    for (const char* line : {"[Info] Information: [appInit] This is logger of netsync\r\n",
             "[Mes] Message: [Config::init] game version is \"1\"\r\n",
             "[Mes] Message: [_loadResource] load resource \"res.dat\"\r\n",
             "[Mes] Message: [System::init] parameter file \"//<localappdata>/faceoff.prm\" isn't exist\r\n",
             "[Mes] Message: [System::shutdown] save parameter file\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    EXPECT_EQ(text.find("[Err]"), std::string::npos) << text;
    EXPECT_EQ(text.find("[Warn]"), std::string::npos) << text;
    // The title grew the parameters before its first frame.
    EXPECT_EQ(kovtest::readFile(temp / "data/faceoff/faceoff.prm"), demotest::titleParameters());
}

} // namespace
