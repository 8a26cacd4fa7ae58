/*
 * Tests the game's File wrapper: typed values written big-endian through one File and read back
 * through another, the fatal text each failing operation raises, and create closing an open file
 * first. Writes use KOV_FILE_WRITE_ALT with KOV_FILE_CREATE and reads use KOV_FILE_READ_DISK.
 * fatalText yields the text of the fatal error a call raises.
 */
#include "base/kov/kovfile.h"
#include "game/file/file.h"
#include "game_test_support.h"

#include <functional>

namespace {

using gametest::Bytes;

class GameFile : public gametest::GameTest {};

// One row per type: the writer, the exact bytes it must leave on disk and the reader that checks
// the value.
struct TypedValue {
    const char* name;
    std::function<void(File&)> write;
    Bytes bytes;
    std::function<void(File&)> readBack;
};

TEST_F(GameFile, TypedValuesRoundTripBigEndian)
{
    // -2 as I32 is FF FF FF FE and 1.0f is 3F 80 00 00. Strings are UTF-16 units high byte first,
    // so the emoji becomes the pair D83D DE00, and the count 4 counts units, not characters.
    const std::vector<TypedValue> table{
        {"U32", [](File& f) { f.writeU32(0x01020304u); }, {0x01, 0x02, 0x03, 0x04},
            [](File& f) { EXPECT_EQ(f.readU32(), 0x01020304u); }},
        {"I32", [](File& f) { f.writeI32(-2); }, {0xFF, 0xFF, 0xFF, 0xFE},
            [](File& f) { EXPECT_EQ(f.readI32(), -2); }},
        {"U64", [](File& f) { f.writeU64(0x0102030405060708u); }, {1, 2, 3, 4, 5, 6, 7, 8},
            [](File& f) { EXPECT_EQ(f.readU64(), 0x0102030405060708u); }},
        {"F32", [](File& f) { f.writeF32(1.0f); }, {0x3F, 0x80, 0x00, 0x00},
            [](File& f) { EXPECT_EQ(f.readF32(), 1.0f); }},
        {"NegativeF32", [](File& f) { f.writeF32(-0.5f); }, {0xBF, 0x00, 0x00, 0x00},
            [](File& f) { EXPECT_EQ(f.readF32(), -0.5f); }},
        {"String", [](File& f) { f.writeString(u"A\u3042\U0001F600", 4); },
            {0x00, 0x41, 0x30, 0x42, 0xD8, 0x3D, 0xDE, 0x00},
            [](File& f) {
                char16_t text[4];
                f.readString(4, text);
                EXPECT_EQ(std::u16string(text, 4), u"A\u3042\U0001F600");
            }},
    };
    for (const TypedValue& row : table) {
        SCOPED_TRACE(row.name);
        File out;
        out.create(KOV_FILE_WRITE_ALT, path("value.bin").c_str(), KOV_FILE_CREATE);
        row.write(out);
        out.close();
        EXPECT_EQ(kovtest::readFile(temp / "value.bin"), row.bytes);

        File in;
        in.create(KOV_FILE_READ_DISK, path("value.bin").c_str(), 0);
        // remainingBytes equals the whole file before reading and 0 after, so each reader consumes
        // exactly its bytes.
        EXPECT_EQ(in.remainingBytes(), row.bytes.size());
        row.readBack(in);
        EXPECT_EQ(in.remainingBytes(), 0u);
    }
}

TEST_F(GameFile, EveryFailureIsFatalWithTheOperationsTag)
{
    // With seven bytes one U32 succeeds, but a second four-byte read, an eight-byte U64 or a
    // four-unit string runs short. Writes fail on this file opened for reading.
    kovtest::writeFile(temp / "short.bin", Bytes{1, 2, 3, 4, 5, 6, 7});
    const std::vector<std::pair<const char*, std::function<void(File&)>>> reads{
        {"File::readU32", [](File& f) { f.readU32(), f.readU32(); }},
        {"File::readI32", [](File& f) { f.readU32(), f.readI32(); }},
        {"File::readF32", [](File& f) { f.readU32(), f.readF32(); }},
        {"File::readU64", [](File& f) { f.readU64(); }},
        {"File::readString", [](File& f) {
             char16_t text[4];
             f.readString(4, text);
         }},
        {"File::writeU32", [](File& f) { f.writeU32(1); }},
        {"File::writeString", [](File& f) { f.writeString(u"x", 1); }},
    };
    for (const auto& [tag, operation] : reads) {
        File file;
        file.create(KOV_FILE_READ_DISK, path("short.bin").c_str(), 0);
        // The message carries the operation's tag and, when a path is known, the path in quotes.
        const std::u16string expected =
            u"Error: [" + kovtest::widen(tag) + u"] ファイル操作でエラーが発生しました。 \"" + path("short.bin") + u"\"";
        EXPECT_EQ(fatalText([&] { operation(file); }), expected) << tag;
    }

    File closed;
    // A File never opened has no path, so its message ends without one; a closed File still names
    // its last path.
    EXPECT_EQ(fatalText([&] { closed.readU32(); }), u"Error: [File::readU32] ファイル操作でエラーが発生しました。");
    File used;
    used.create(KOV_FILE_READ_DISK, path("short.bin").c_str(), 0);
    used.close();
    EXPECT_EQ(fatalText([&] { used.readU32(); }),
        u"Error: [File::readU32] ファイル操作でエラーが発生しました。 \"" + path("short.bin") + u"\"");
    // A failed create has its own cannot-open text.
    EXPECT_EQ(fatalText([&] { closed.create(KOV_FILE_READ_DISK, path("missing.bin").c_str(), 0); }),
        u"Error: [File::create] \"" + path("missing.bin") + u"\"を開けません。");
}

TEST_F(GameFile, CreateClosesTheOpenFileFirst)
{
    // Reopening closes first.bin so its four bytes reach the disk. A second close is harmless, and
    // second.bin, never written, stays empty.
    File file;
    file.create(KOV_FILE_WRITE_ALT, path("first.bin").c_str(), KOV_FILE_CREATE);
    file.writeU32(7);
    file.create(KOV_FILE_WRITE_ALT, path("second.bin").c_str(), KOV_FILE_CREATE);
    EXPECT_EQ(kovtest::readFile(temp / "first.bin"), (Bytes{0, 0, 0, 7}));
    file.close();
    EXPECT_FALSE(file.isOpen());
    file.close();
    EXPECT_EQ(kovtest::readFile(temp / "second.bin"), Bytes{});
}

} // namespace
