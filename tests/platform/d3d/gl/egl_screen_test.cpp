#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>
#include <thread>

#include "platform/d3d/gl/egl_screen.h"

namespace {

class HeadlessContexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        screen = std::make_unique<d3d9::HeadlessScreen>(d3d9::HeadlessScreenSettings{});
    }

    // The context current on this thread answers.
    static bool answers() { return glGetString(GL_VERSION) != nullptr; }

    std::unique_ptr<d3d9::HeadlessScreen> screen;
};

TEST_F(HeadlessContexts, ATakenBackContextIsHandedOutOnceMoreAndCurrent)
{
    std::unique_ptr<d3d9::GlContext> queried = screen->createContext(nullptr);
    ASSERT_NE(queried, nullptr);
    const d3d9::GlContext* kept = queried.get();
    screen->recycleContext(std::move(queried));

    // Any window takes it: every context of the screen is surfaceless.
    const std::unique_ptr<d3d9::GlContext> again = screen->createContext(reinterpret_cast<HWND>(1));
    EXPECT_EQ(again.get(), kept);
    EXPECT_TRUE(answers());
    // Handed out once: the next one is another.
    const std::unique_ptr<d3d9::GlContext> other = screen->createContext(nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other.get(), kept);
    EXPECT_TRUE(answers());
}

TEST_F(HeadlessContexts, AContextTakenBackOnOneThreadServesAnother)
{
    std::unique_ptr<d3d9::GlContext> queried = screen->createContext(nullptr);
    ASSERT_NE(queried, nullptr);
    const d3d9::GlContext* kept = queried.get();
    screen->recycleContext(std::move(queried));

    const d3d9::GlContext* taken = nullptr;
    bool answered = false;
    std::thread other([&] {
        std::unique_ptr<d3d9::GlContext> context = screen->createContext(nullptr);
        taken = context.get();
        answered = context && answers();
    });
    other.join();
    EXPECT_EQ(taken, kept);
    EXPECT_TRUE(answered);
}

}  // namespace
