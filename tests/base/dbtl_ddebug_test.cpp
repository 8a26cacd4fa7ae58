/*
 * Tests DDebug's output by pointing its stream at a FakeOverride back end that records every write
 * and flush. Print writes nothing until enabled and turns line feeds into CR LF. It drops carriage
 * returns from the input and a lead byte left without a trail. It writes in chunks of about 256
 * bytes that never split a double-byte pair, and flushes once per call.
 */
#include "base/dbtl/ddebug.h"
#include "fake_override.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DDebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend.Create();
        ASSERT_TRUE(debug.Stream().OpenOverride("log", backend));
    }
    dbtl::rcptr<FakeOverride> backend;
    dbtl::DDebug debug;
};

TEST_F(DDebugTest, WritesNothingToTheStreamWhileDisabled)
{
    debug.Print("quiet\n");
    EXPECT_TRUE(backend->writes.empty());
    EXPECT_EQ(backend->flushes, 0);
}

TEST_F(DDebugTest, SplitsLongTextsIntoChunksWithCrLf)
{
    debug.SetEnabled(true);
    std::string text;
    // Every fiftieth character is a line feed, so the 300 characters hold 6 of them. They come out
    // as 306 bytes, more than one chunk.
    for (int i = 0; i < 300; ++i)
        text += i % 50 == 49 ? '\n' : static_cast<char>('a' + i % 26);
    debug.Print(text.c_str());
    ASSERT_EQ(backend->writes.size(), 2u);
    EXPECT_GE(backend->writes[0].size(), 254u);
    EXPECT_LE(backend->writes[0].size(), 256u);
    std::string expected;
    for (char c : text)
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(backend->writes[0] + backend->writes[1], expected);
    EXPECT_EQ(backend->flushes, 1);
}

TEST_F(DDebugTest, DropsCrAndKeepsDoubleByteCharactersWhole)
{
    debug.SetEnabled(true);
    std::string text(253, 'x');
    text += "\x83\x5C\r\n\x82"; // the pair must not be split; the last lead byte has no trail
    debug.Print(text.c_str());
    ASSERT_EQ(backend->writes.size(), 2u);
    // The first chunk ends after 255 bytes so that the two-byte pair stays whole. The second holds
    // the line feed turned into CR LF, without the input's CR or the final lead byte.
    EXPECT_EQ(backend->writes[0], std::string(253, 'x') + "\x83\x5C");
    EXPECT_EQ(backend->writes[1], "\r\n");
}

TEST_F(DDebugTest, AnEmptyTextOnlyFlushes)
{
    debug.SetEnabled(true);
    debug.Print("");
    // A null text is handled like an empty one: no write, but still a flush.
    debug.Print(nullptr);
    EXPECT_TRUE(backend->writes.empty());
    EXPECT_EQ(backend->flushes, 2);
}

TEST_F(DDebugTest, CloseDisablesAndClosesTheStream)
{
    debug.SetEnabled(true);
    debug.Close();
    EXPECT_FALSE(debug.IsEnabled());
    EXPECT_FALSE(debug.Stream().IsOpen());
    // Global returns the same instance on every call.
    EXPECT_EQ(&dbtl::DDebug::Global(), &dbtl::DDebug::Global());
}

} // namespace
