/*
 * Tests of LSeGroupFile parsing, over text that PrpWriter builds or that is written out by hand.
 * Each test reads the parsed effects list. Numbers that are never declared are filled as silent
 * effects with the defaults. The tests also cover flag words, and counts clamped with a log line.
 * They cover which header tokens count, effect numbers out of range failing the whole parse, and
 * names that must come back byte for byte.
 */
#include "sound/lse_group_file.h"
#include "tests/base/error_capture.h"
#include "tools/prp/prp_writer.h"

#include <gtest/gtest.h>

namespace {

using tools::PrpEffect;
using tools::PrpSetting;
using tools::PrpWriter;

// Parses under the name "se/group.prp", which the expected log and error texts below quote. A
// failed parse is recorded as a test failure, but the partly filled file is still returned, so the
// caller's asserts carry on.
LSeGroupFile Parse(const std::string& text)
{
    LSeGroupFile file;
    std::string error;
    EXPECT_TRUE(file.Parse(text.c_str(), "se/group.prp", error)) << error;
    return file;
}

// Defaults, when given, are set before any effect is added. Each writer call that fails records a
// failure, and the build still goes on.
std::string Write(const std::optional<PrpSetting>& defaults, const std::vector<PrpEffect>& effects)
{
    PrpWriter writer;
    std::string error;
    if (defaults) {
        EXPECT_TRUE(writer.SetDefaults(*defaults, error)) << error;
    }
    for (const PrpEffect& effect : effects)
        EXPECT_TRUE(writer.Add(effect, error)) << error;
    return writer.Build();
}

TEST(LSeGroupFile, EffectsZeroAndThreeOnlyMakeFourOfWhichTwoAreSilent)
{
    // Effects 0 and 3 leave 1 and 2 undeclared; they still occupy their slots with empty names and
    // default settings.
    const LSeGroupFile file = Parse(Write({}, {{0, "hit", {}}, {3, "kick", {}}}));
    ASSERT_EQ(file.effects.size(), 4u);
    EXPECT_EQ(file.effects[0].name, "hit");
    EXPECT_EQ(file.effects[1].name, "");
    EXPECT_EQ(file.effects[2].name, "");
    EXPECT_EQ(file.effects[3].name, "kick");
    for (const LSeEffectSetting& effect : file.effects) {
        EXPECT_EQ(effect.count, 1u);
        EXPECT_EQ(effect.flags, 0u);
        EXPECT_EQ(effect.priority, 0xFFFFFFFFu);
    }
    // Defaults alone make no effects: an empty text and one holding only "@prop" both give an
    // empty list.
    EXPECT_TRUE(Parse("").effects.empty());
    EXPECT_TRUE(Parse("@prop count=3\r\n").effects.empty());
}

TEST(LSeGroupFile, FlagWords)
{
    struct Case {
        const char* line;
        std::uint32_t flags;
    };
    // Unknown words such as "loud" are dropped. "slave" and "voice" each count only beside "3d",
    // so alone they give 0.
    const Case cases[] = {
        // Quoted, the value holds every word; "slave" needs "3d".
        {"@se0 flags=\"slave stop\"", LSE_FLAG_STOP},
        {"@se0 flags=slave", 0},
        {"@se0 flags=\"3d slave stop\"", LSE_FLAG_3D | LSE_FLAG_SLAVE | LSE_FLAG_STOP},
        {"@se0 flags=\"3D Voice\"", LSE_FLAG_3D | LSE_FLAG_VOICE},
        {"@se0 flags=voice", 0},
        {"@se0 FLAGS = \"stop loud\"", LSE_FLAG_STOP},
        // Unquoted, the value ends at the first blank.
        {"@se0 flags=slave stop", 0},
        {"@se0 flags=stop slave", LSE_FLAG_STOP},
        {"@se0 flags=3d slave", LSE_FLAG_3D},
        // An effect's own flags replace the defaults.
        {"@prop flags=stop\r\n@se0 flags=3d", LSE_FLAG_3D},
        {"@prop flags=stop\r\n@se0 name=x", LSE_FLAG_STOP},
        {"@prop flags=\"slave stop\"\r\n@se0", LSE_FLAG_STOP},
    };
    for (const Case& c : cases) {
        const LSeGroupFile file = Parse(c.line);
        ASSERT_EQ(file.effects.size(), 1u) << c.line;
        EXPECT_EQ(file.effects[0].flags, c.flags) << c.line;
    }
    // The writer quotes several words.
    PrpSetting several;
    several.flags = std::vector<std::string>{"slave", "stop"};
    EXPECT_EQ(Parse(Write({}, {{0, "x", several}})).effects[0].flags, LSE_FLAG_STOP);
}

TEST(LSeGroupFile, CountsAndPriorities)
{
    ErrorCapture capture;
    // Threshold 1 lets the level-1 "cut to" lines reach the capture checked at the end.
    lLogSetThreshold(1);
    PrpSetting defaults;
    defaults.count = 4;
    PrpSetting negative;
    negative.count = -2;
    PrpSetting zero;
    zero.count = 0;
    PrpSetting huge;
    huge.count = 300;
    huge.priority = -1;
    PrpSetting enormous;
    enormous.count = 99999999999999;
    enormous.priority = 99999999999999;
    PrpSetting small;
    small.priority = 5;
    const LSeGroupFile file = Parse(Write(defaults, {{0, "a", {}},
                                                     {1, "b", negative},
                                                     {2, "c", zero},
                                                     {3, "d", huge},
                                                     {4, "e", enormous},
                                                     {5, "f", small}}));
    // Worked through: -2 falls back to the default 4, 0 is kept, and 300 and 99999999999999 are
    // cut to kMostVoices. Priorities of -1 and 99999999999999 both read as 0xFFFFFFFF, and only 5
    // is kept.
    const std::uint32_t counts[] = {4, 4, 0, LSeGroupFile::kMostVoices, LSeGroupFile::kMostVoices, 4};
    const std::uint32_t priorities[] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 5};
    ASSERT_EQ(file.effects.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(file.effects[i].count, counts[i]) << i;
        EXPECT_EQ(file.effects[i].priority, priorities[i]) << i;
    }
    EXPECT_EQ(capture.LogText(), "[LSeManager::LoadGroup] count(300) cut to 256 in \"se/group.prp\"\r\n"
                                 "[LSeManager::LoadGroup] count(99999999999999) cut to 256 in \"se/group.prp\"\r\n");
}

TEST(LSeGroupFile, HeaderLines)
{
    struct Case {
        const char* text;
        std::size_t effects;
        const char* names; // of every effect, joined by '|'
    };
    // "@se01" and "@se+1" are not taken as headers, yet they still raise the effect count to 2, so
    // neither effect gets the name.
    const Case cases[] = {
        // Only the first line of a number counts.
        {"@se1 name=a\n@se1 name=b", 2, "|a"},
        // The header is matched without regard to case, written plainly.
        {"@SE0 name=a", 1, "a"},
        {"@se01 name=a", 2, "|"},
        {"@se+1 name=a", 2, "|"},
        {"@se name=a", 1, ""},
        {"@se-1 name=a", 0, ""},
        // Every token counts towards the number of effects, wherever it is.
        {"junk @se2 name=a", 3, "||"},
        {"@se0 name=\"a @se2\"", 3, "a @se2||"},
        // Blank lines, CR, LF and full-width spaces.
        {"\r\n\r\n  \t@se0\x81\x40name=a\r\r@se1 name=b\n", 2, "a|b"},
        // "@prop" sets the defaults from anywhere, for every effect.
        {"@se0 name=a\n@prop count=7", 1, "a"},
    };
    for (const Case& c : cases) {
        const LSeGroupFile file = Parse(c.text);
        std::string names;
        for (std::size_t i = 0; i < file.effects.size(); ++i)
            names += (i ? "|" : "") + file.effects[i].name;
        EXPECT_EQ(file.effects.size(), c.effects) << c.text;
        EXPECT_EQ(names, c.names) << c.text;
    }
    // A "@prop" that comes after the effect still sets that effect's count.
    EXPECT_EQ(Parse("@se0 name=a\n@prop count=7").effects[0].count, 7u);
}

TEST(LSeGroupFile, AnEffectNumberAbove4095IsBrokenData)
{
    // 4095 is the highest number allowed, making 4096 effects. Each token below fails the whole
    // parse, even after a valid "@se0", and the error quotes the token as written.
    EXPECT_EQ(Parse("@se4095").effects.size(), 4096u);
    for (const std::string token : {"@se4096", "@se99999999999999999999999", "@SE5000x"}) {
        LSeGroupFile file;
        std::string error;
        EXPECT_FALSE(file.Parse(("@se0 name=a\n" + token + " name=b").c_str(), "se/group.prp", error));
        EXPECT_EQ(error, "[LSeManager::LoadGroup] effect number out of range \"" + token + "\" in \"se/group.prp\"");
    }
}

TEST(LSeGroupFile, NamesComeBackAsWritten)
{
    // Blanks, quotes, backslashes, a full-width space and a character whose
    // trail byte is a backslash.
    const std::string names[] = {"plain", "with blank", "quote\"d", "back\\slash", "\x81\x40wide", "\x83\x5C",
                                 "../up/x", "/root/x"};
    std::vector<PrpEffect> effects;
    for (std::uint32_t i = 0; i < std::size(names); ++i)
        effects.push_back({i, names[i], {}});
    // Each name goes through the writer's quoting and back through Parse, so any mismatch shows
    // which side alters it.
    const LSeGroupFile file = Parse(Write({}, effects));
    ASSERT_EQ(file.effects.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(file.effects[i].name, names[i]) << i;
}

} // namespace
