#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>

#include "platform/d3d/gl/egl_screen.h"

namespace {

// Contexts remember which of them this thread made current last: switching
// between them, and making one after the current one is gone, must still
// reach the driver. Unshared contexts tell themselves apart by their buffers.
TEST(GlContextTest, MakingCurrentSwitchesBetweenContextsAndSurvivesTheCurrentOnesEnd)
{
    const std::string& reason = d3d9::headlessGlUnavailableReason();
    if (!reason.empty()) GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
    d3d9::HeadlessScreen screen{d3d9::HeadlessScreenSettings{}};
    std::unique_ptr<d3d9::GlContext> first = screen.createContext(nullptr);
    std::unique_ptr<d3d9::GlContext> second = screen.createContext(nullptr);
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
    std::unique_ptr<d3d9::GlContext> third = screen.createContext(nullptr);
    ASSERT_NE(third, nullptr);
    third->makeCurrent();
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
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
