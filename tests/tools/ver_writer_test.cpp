/*
 * Tests the ver writer. It must store a 32-bit version as four big-endian bytes in a file of its
 * own. Its number parser must accept decimal or 0x hexadecimal within 32 bits and refuse anything
 * else, and a target whose directory does not exist must give an error.
 */
#include "tools/ver/ver_writer.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(VerWriter, WritesTheVersionBigEndian)
{
    kovtest::TempDir temp;
    std::string error;
    ASSERT_TRUE(ver::write(temp / "ver", 0x01020304u, error)) << error;
    EXPECT_EQ(kovtest::readFile(temp / "ver"), (kovtest::Bytes{1, 2, 3, 4}));
    // The only entry left in the directory is the target itself.
    EXPECT_EQ(std::filesystem::directory_iterator(temp.path())->path().filename(), "ver");
}

TEST(VerWriter, NumbersAreDecimalOrHexadecimal)
{
    EXPECT_EQ(ver::parseNumber("100"), 100u);
    EXPECT_EQ(ver::parseNumber("0x1F4"), 500u);
    EXPECT_EQ(ver::parseNumber("4294967295"), 0xFFFFFFFFu);
    for (const char* bad : {"", "0x", "4294967296", "-1", "12a", " 1", "1.5"})
        EXPECT_FALSE(ver::parseNumber(bad)) << bad;
}

TEST(VerWriter, AnUnwritableTargetIsAnError)
{
    kovtest::TempDir temp;
    std::string error;
    EXPECT_FALSE(ver::write(temp / "missing/ver", 1, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
