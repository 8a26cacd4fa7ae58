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

// Contexts remember which of them this thread made current last: switching
// between them, and making one after the current one is gone, must still
// reach the driver. Unshared contexts tell themselves apart by their buffers.
TEST_F(HeadlessContexts, MakingCurrentSwitchesBetweenContextsAndSurvivesTheCurrentOnesEnd)
{
    std::unique_ptr<d3d9::GlContext> first = screen->createContext(nullptr);
    std::unique_ptr<d3d9::GlContext> second = screen->createContext(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    first->makeCurrent();
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    ASSERT_TRUE(glIsBuffer(buffer));
    second->makeCurrent();
    EXPECT_FALSE(glIsBuffer(buffer));
    first->makeCurrent();
    EXPECT_TRUE(glIsBuffer(buffer));
    glDeleteBuffers(1, &buffer);

    // The current context ends; a new one takes its place on the thread.
    first.reset();
    std::unique_ptr<d3d9::GlContext> third = screen->createContext(nullptr);
    ASSERT_NE(third, nullptr);
    third->makeCurrent();
    EXPECT_TRUE(answers());
    second->makeCurrent();
    GLuint other = 0;
    glGenBuffers(1, &other);
    glBindBuffer(GL_ARRAY_BUFFER, other);
    third->makeCurrent();
    EXPECT_FALSE(glIsBuffer(other));
    second->makeCurrent();
    glDeleteBuffers(1, &other);
}

}  // namespace
