/*
 * Checks LResManager, a table of names, and l3dNameToLower, which lowers only single-byte ASCII
 * capitals and copies two-byte characters whole. Names are stored lowered and hashed by byte sum
 * into buckets of doubly linked records. The tests cover case-only duplicates, trail bytes in the
 * capital range, truncation to 263 bytes, stable record addresses as the table grows, bucket
 * heads, fatal misuse and clearing.
 */
#include "render/renderer/l3d_name_lower.h"
#include "render/renderer/l3d_resmanager.h"
#include "tests/render/device/l3d_test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class LResManagerTest : public ::testing::Test {
protected:
    void SetUp() override { lErrSetMode(L3D_ERRMODE_SHOW); }

    ErrorCapture capture;
    LResManager names;
};

TEST(L3DNameToLower, LowersAsciiCapitalsAndKeepsDoubleByteCharactersWhole)
{
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"Stage01/ABC", "stage01/abc"},
        {"\x83\x41Z", "\x83\x41z"},      // the trail byte 'A' of a double-byte character stays
        {"Z\x82\x60\x82\x61", "z\x82\x60\x82\x61"},
        {"@[`{", "@[`{"},                // the bytes around the capitals stay
        {"", ""},
    };
    for (const auto& c : cases) {
        char lowered[L3D_NAME_SIZE];
        l3dNameToLower(lowered, c.source);
        EXPECT_STREQ(lowered, c.expected) << c.source;
    }
}

TEST(L3DNameToLower, ALeadByteBeforeTheTerminatorEndsTheCopy)
{
    // Exactly as long as the text: a read past the terminator is caught by
    // the address sanitizer.
    const std::unique_ptr<char[]> name(new char[3]{'A', '\x83', '\0'});
    char lowered[L3D_NAME_SIZE];
    // Filling with 'x' lets the check prove that a terminator was written at index 2.
    std::memset(lowered, 'x', sizeof lowered);
    l3dNameToLower(lowered, name.get());
    EXPECT_EQ(std::string(lowered, 3), std::string("a\x83\0", 3));
    // The same call also works in place, with the destination equal to the source.
    l3dNameToLower(name.get(), name.get());
    EXPECT_STREQ(name.get(), "a\x83");
}

TEST_F(LResManagerTest, NamesDifferingOnlyInAsciiCaseAreOneName)
{
    // The lowered form is stored with its length of 7. Adding it again differing only in case is
    // fatal, and a lookup in capitals finds the same record.
    L3D_RENDERER_NNID* const stage = names.AddNnid("Stage01");
    EXPECT_STREQ(LResManager::GetNnidName(stage), "stage01");
    EXPECT_EQ(stage->length, 7u);
    EXPECT_EQ(fatalText([&] { names.AddNnid("stage01"); }),
              "[LResManager::AddNnid] すでに名前 \"stage01\" は登録されている");
    EXPECT_EQ(names.GetNnid("STAGE01"), stage);
    EXPECT_EQ(names.GetNnidCount(), 1u);
}

TEST_F(LResManagerTest, TrailBytesInTheCapitalRangeKeepNamesApart)
{
    // Here 0x41 and 0x61 are trail bytes, so neither is lowered and the two names stay apart.
    L3D_RENDERER_NNID* const upper = names.AddNnid("\x83\x41");
    L3D_RENDERER_NNID* const lower = names.AddNnid("\x83\x61");
    EXPECT_NE(upper, lower);
    EXPECT_EQ(names.GetNnid("\x83\x41"), upper);
    EXPECT_EQ(names.GetNnid("\x83\x61"), lower);
}

TEST_F(LResManagerTest, LongNamesAreKeptAndComparedAsTheirFirst263Bytes)
{
    // Only 263 of the 300 bytes are kept. Lookups compare just that many bytes, so a longer text
    // sharing the prefix finds the record, while 262 bytes do not.
    L3D_RENDERER_NNID* const record = names.AddNnid(std::string(300, 'N').c_str());
    EXPECT_EQ(record->length, 263u);
    EXPECT_EQ(std::string(record->name), std::string(263, 'n'));
    EXPECT_EQ(names._FindNnid(std::string(263, 'n').c_str()), record);
    EXPECT_EQ(names._FindNnid((std::string(263, 'n') + "other").c_str()), record);
    EXPECT_EQ(names._FindNnid(std::string(262, 'n').c_str()), nullptr);
}

TEST_F(LResManagerTest, RecordsKeepTheirAddressesAsTheTableGrows)
{
    std::vector<L3D_RENDERER_NNID*> records;
    // Forty records make the table grow. Pointers taken earlier must stay valid and still be found
    // by name.
    for (int i = 0; i < 40; ++i)
        records.push_back(names.AddNnid(("Name" + std::to_string(i)).c_str()));
    EXPECT_EQ(names.GetNnidCount(), 40u);
    for (int i = 0; i < 40; ++i) {
        const std::string name = "name" + std::to_string(i);
        EXPECT_STREQ(LResManager::GetNnidName(records[i]), name.c_str());
        EXPECT_EQ(names.GetNnid(name.c_str()), records[i]);
    }
    // Every bucket chain is linked both ways and holds only its own names.
    uint32_t chained = 0;
    for (uint32_t hash = 0; hash < LResManager::kBucketCount; ++hash) {
        const L3D_RENDERER_NNID* previous = nullptr;
        for (const L3D_RENDERER_NNID* r = names.GetNnidBucket(hash); r; previous = r, r = r->next) {
            EXPECT_EQ(r->hash, hash);
            EXPECT_EQ(r->previous, previous);
            ++chained;
        }
    }
    EXPECT_EQ(chained, 40u);
}

TEST_F(LResManagerTest, TheHashIsTheLow8BitsOfTheByteSum)
{
    // The byte sum of "system" is 115+121+115+116+101+109 = 677 = 0x2A5, whose low byte is 0xA5.
    // Likewise 0xFF + 0x02 = 0x101 gives 0x01.
    EXPECT_EQ(LResManager::_CalcHash("system"), 0xA5u);
    EXPECT_EQ(LResManager::_CalcHash("\xff\x02"), 0x01u);
    L3D_RENDERER_NNID* const system = names.AddNnid("SYSTEM");
    EXPECT_EQ(system->hash, 0xA5u);
    EXPECT_EQ(names.GetNnidBucket(0xA5), system);
    // A newer name of the same bucket becomes its head.
    L3D_RENDERER_NNID* const anagram = names.AddNnid("metsys");
    EXPECT_EQ(names.GetNnidBucket(0xA5), anagram);
    EXPECT_EQ(anagram->next, system);
    EXPECT_EQ(system->previous, anagram);
}

TEST_F(LResManagerTest, MisuseIsFatal)
{
    names.AddNnid("known");
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { names.AddNnid(""); }, "[LResManager::AddNnid] 無名は無効"},
        {[&] { names.AddNnid(nullptr); }, "[LResManager::AddNnid] 無名は無効"},
        {[&] { names._FindNnid(""); }, "[L3DRenderer::_CalcHash] 無名リソースに対してハッシュの計算が指示された"},
        {[&] { names.GetNnid("unknown"); }, "[LResManager::GetNnid] 名前 \"unknown\" は登録されていません"},
        {[&] { LResManager::GetNnidName(nullptr); }, "[LResManager::GetNnidName] 番号 0 は異常"},
    };
    // Empty and null names are fatal to add. An empty name is fatal even to _FindNnid, through
    // hashing. GetNnid on an unknown name is fatal, while _FindNnid returns null.
    for (const auto& c : cases)
        EXPECT_EQ(fatalText(c.call), c.text);
    EXPECT_EQ(names._FindNnid("unknown"), nullptr);
    // The failed calls added nothing.
    EXPECT_EQ(names.GetNnidCount(), 1u);
}

TEST_F(LResManagerTest, ClearingForgetsEveryName)
{
    names.AddNnid("stage01");
    names._ClearNnids();
    EXPECT_EQ(names.GetNnidCount(), 0u);
    EXPECT_EQ(names._FindNnid("stage01"), nullptr);
    // After clearing, the same name can be added again without a duplicate error.
    EXPECT_NE(names.AddNnid("stage01"), nullptr);
}

} // namespace
