#pragma once

// A run of the demo in this process on the built archives beside the test
// program, under a clock that never makes a frame late, with the battle's
// engine made by the test's maker.
#include "tests/app/in_process_run.h"
#include "tests/demo/frame_clock.h"

#include "game/engine/ab_engine_setup.h"
#include "game/startup/app_main.h"

#include <filesystem>
#include <string>

namespace demotest {

class DemoRun : public apptest::InProcessRun {
protected:
    explicit DemoRun(ab::EngineMaker makeBattle) : makeBattle_(makeBattle) {}

    void SetUp() override
    {
        InProcessRun::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::create_directories(temp / "data/faceoff");
        ab::registerEngineMaker(makeBattle_);
    }

    void TearDown() override { ab::registerEngineMaker(nullptr); }

    // The program's start-up and shut-down with `makeFirst` as the first
    // engine; what it returns.
    static int run(AppFirstEngine makeFirst)
    {
        FrameClock clock;
        return appMainWith(makeFirst);
    }

    // The per-user files go to the folder that "sys/base" names.
    std::string userFile(const std::string& extension) const { return temp / ("data/faceoff/test_demo." + extension); }

    std::string log() const { return textOf(userFile("log")); }

private:
    ab::EngineMaker makeBattle_;
};

} // namespace demotest
