#pragma once

// A test of the program's start-up run in this process: headless (SDL's
// dummy drivers, surfaceless OpenGL) on data and settings directories of
// its own, and skipped where headless OpenGL is unavailable.
#include "platform/d3d/gl/egl_screen.h"
#include "tests/app/program_support.h"
#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace apptest {

class InProcessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        if (!reason.empty())
            GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        useHeadlessEnvironment(env, temp / "data", temp / "config");
    }

    // A file the run left, as text.
    static std::string textOf(const std::string& path)
    {
        const kovtest::Bytes bytes = kovtest::readFile(path);
        return std::string(bytes.begin(), bytes.end());
    }

    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
};

} // namespace apptest
