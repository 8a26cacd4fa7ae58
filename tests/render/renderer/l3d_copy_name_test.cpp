#include "render/renderer/l3d_copy_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Copied(const char* text, std::uint32_t length)
{
    char buffer[L3D_NAME_SIZE];
    std::memset(buffer, 'x', sizeof buffer);
    l3dCopyName(buffer, L3D_NAMEREF{text, length});
    return buffer;
}

TEST(L3DCopyName, CopiesTheReferencedStretchAndUnquotesIt)
{
    const struct {
        const char* text;
        std::uint32_t length;
        const char* expected;
    } cases[] = {
        {"bodyArm", 4, "body"},                  // the length ends the name, not the pool's NUL
        {"ab\0cd", 5, "ab"},                     // a NUL ends it early
        {"\"a b\"", 5, "a b"},                   // quotes dropped
        {"a\\\"b\\\\c", 7, "a\"b\\c"},           // escapes resolved
        {"\x83\x5C" "x", 3, "\x83\x5C" "x"},     // a trail byte that looks like '\' stays
        {"ab\r\ncd", 6, "ab"},                   // a line end ends the name
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Copied(c.text, c.length), c.expected) << c.text;
    EXPECT_EQ(Copied(nullptr, 12), "");
}

TEST(L3DCopyName, NeverCopiesMoreThan263Bytes)
{
    const std::string longName(300, 'n');
    EXPECT_EQ(Copied(longName.c_str(), 300), std::string(263, 'n'));
    EXPECT_EQ(Copied(longName.c_str(), 263), std::string(263, 'n'));
    EXPECT_EQ(Copied(longName.c_str(), 262), std::string(262, 'n'));
}

} // namespace
