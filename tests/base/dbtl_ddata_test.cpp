/*
 * Tests DData, a stream over a file, a memory block, an override back end, or a window into
 * another DData. The fixture gives each test its own temporary directory, named by process id and
 * test name, and deletes it afterwards. The cases cover open dispositions, reading and writing,
 * nested windows cut to their source, seek limits, the flag that turns failures into exceptions,
 * and windows or duplicates keeping a file open after the source closes. The last test reads one
 * memory stream from two threads to show that a read's position and its bytes are taken together.
 */
#include "base/dbtl/ddata.h"
#include "base/dbtl/dexcept.h"
#include "fake_override.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using dbtl::DData;
namespace fs = std::filesystem;

class DDataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = fs::temp_directory_path() / ("ddata_test_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Writes the contents in binary mode into the test directory and returns the full path for
    // DData::Open.
    std::string MakeFile(const std::string& name, const std::string& contents)
    {
        const fs::path path = directory / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    // Returns n characters cycling from '0' to '9', so each byte shows its offset modulo 10; for
    // example, Digits(13) is 0123456789012.
    static std::string Digits(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + i % 10);
        return s;
    }

    fs::path directory;
};

TEST_F(DDataFileTest, FourDispositions)
{
    struct Case {
        unsigned mode;
        bool existing;
        bool opens;
        std::uintmax_t sizeAfter;
    };
    // Each row gives the flags, whether a 5-byte file exists first, whether Open succeeds, and the
    // size afterwards. Read alone needs an existing file, and OpenAlways creates an empty one.
    // CreateNew fails on an existing file and leaves its 5 bytes, while CreateAlways truncates to
    // 0.
    const Case cases[] = {
        {DData::kRead, true, true, 5},           {DData::kRead, false, false, 0},
        {DData::kRead | DData::kOpenAlways, true, true, 5}, {DData::kRead | DData::kOpenAlways, false, true, 0},
        {DData::kWrite | DData::kCreateNew, true, false, 5}, {DData::kWrite | DData::kCreateNew, false, true, 0},
        {DData::kWrite | DData::kCreateAlways, true, true, 0}, {DData::kWrite | DData::kCreateAlways, false, true, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = (directory / ("f" + std::to_string(index++))).string();
        if (c.existing)
            MakeFile(fs::path(path).filename().string(), "hello");
        DData stream;
        EXPECT_EQ(stream.Open(path.c_str(), c.mode), c.opens) << "mode " << c.mode << " existing " << c.existing;
        stream.Close();
        // A failed open of a missing file leaves no file to measure, so the size check is skipped
        // for it.
        if (c.opens || c.existing) {
            EXPECT_EQ(fs::file_size(path), c.sizeAfter) << "mode " << c.mode;
        }
    }
}

TEST_F(DDataFileTest, WritesReadsAndRefusesASecondOpen)
{
    const std::string path = (directory / "rw.bin").string();
    DData stream;
    ASSERT_TRUE(stream.Open(path.c_str(), DData::kRead | DData::kWrite | DData::kCreateAlways));
    // A second Open on an already open stream is refused, and the first file stays in use, as the
    // reads below show.
    EXPECT_FALSE(stream.Open(path.c_str(), DData::kRead));
    EXPECT_STREQ(stream.GetName(), path.c_str());
    EXPECT_EQ(stream.Write(6, "abcdef"), 6);
    EXPECT_EQ(stream.Tell(), 6);
    EXPECT_EQ(stream.GetSize(), 6);
    EXPECT_TRUE(stream.Seek(2, DData::kBegin));
    char buffer[8] = {};
    // After a seek to 2 in the six bytes, a read of 8 returns only the 4 that are left.
    EXPECT_EQ(stream.Read(8, buffer), 4);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(stream.Read(8, buffer), 0); // end of a plain file: nothing more
    EXPECT_TRUE(stream.Flush());
    EXPECT_TRUE(stream.Close());
    // Closing twice reports false the second time, and reading a closed stream returns -1 rather
    // than the 0 seen at end of file.
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(stream.Read(1, buffer), -1);
}

TEST_F(DDataFileTest, AWriteToAReadOnlyFileFails)
{
    const std::string path = MakeFile("ro.bin", "data");
    DData stream;
    ASSERT_TRUE(stream.Open(path.c_str(), DData::kRead));
    EXPECT_EQ(stream.Write(2, "xy"), -1);
    stream.SetThrow(true);
    // The same failed write that returned -1 throws DExceptFile once SetThrow(true) is on.
    EXPECT_THROW(stream.Write(2, "xy"), dbtl::DExceptFile);
}

TEST_F(DDataFileTest, NestedWindowsAreCutToTheirSource)
{
    const std::string path = MakeFile("w.bin", Digits(400));
    DData file;
    ASSERT_TRUE(file.Open(path.c_str(), DData::kRead));

    DData overFile;
    // 50 plus 100 lies inside the 400 bytes, so this window keeps its full requested length.
    ASSERT_TRUE(overFile.OpenWindow(file, 50, 100));
    EXPECT_EQ(overFile.GetSize(), 100);

    DData outer;
    ASSERT_TRUE(outer.OpenWindow(file, 10, 120));
    DData inner;
    // The inner window asks for 100 bytes at 50, but its source is only 120 long, so it is cut to
    // 70. Its bytes are file offsets 60 to 129, that is 10 plus 50 onward.
    ASSERT_TRUE(inner.OpenWindow(outer, 50, 100));
    EXPECT_EQ(inner.GetSize(), 70);
    char buffer[100];
    EXPECT_EQ(inner.Read(80, buffer), 70);
    EXPECT_EQ(std::string(buffer, 70), Digits(130).substr(60));
    // Unlike the end of a plain file, reading past a window's end returns -1.
    EXPECT_EQ(inner.Read(1, buffer), -1);

    DData beyond;
    // A start beyond the source's 120 bytes fails, and a start exactly at the end opens an empty
    // window. A length of -1 takes the rest of the source.
    EXPECT_FALSE(beyond.OpenWindow(outer, 121, -1));
    DData atEnd;
    EXPECT_TRUE(atEnd.OpenWindow(outer, 120, -1));
    EXPECT_EQ(atEnd.GetSize(), 0);

    ASSERT_TRUE(outer.Seek(7, DData::kBegin));
    DData fromPosition;
    // A start of -1 means the source's current position, 7 in the outer window, which is file
    // offset 17; this yields the digits 7, 8 and 9.
    ASSERT_TRUE(fromPosition.OpenWindow(outer, -1, 3));
    EXPECT_EQ(fromPosition.Read(3, buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
}

TEST_F(DDataFileTest, SeekClampsToTheWindow)
{
    const std::string path = MakeFile("s.bin", Digits(100));
    DData file;
    ASSERT_TRUE(file.Open(path.c_str(), DData::kRead));
    DData five;
    ASSERT_TRUE(five.OpenWindow(file, 20, 5));
    DData ten;
    ASSERT_TRUE(ten.OpenWindow(file, 30, 10));

    struct Case {
        DData* stream;
        std::int64_t start;
        std::int64_t distance;
        int origin;
        bool ok;
        std::int64_t position;
    };
    // Each row gives the stream, start position, distance, origin, expected result and resulting
    // position. In a window, a target past the end fails and clamps to the end. A target before
    // the start fails and leaves the position at 0 in every row, even from start 3. A plain file
    // accepts 150 of 100, and origin 3 fails without moving.
    const Case cases[] = {
        {&five, 2, -1, DData::kBegin, false, 0},  {&five, 0, 10, DData::kBegin, false, 5},
        {&five, 0, 5, DData::kBegin, true, 5},    {&five, 3, 1, DData::kCurrent, true, 4},
        {&five, 3, -4, DData::kCurrent, false, 0}, {&five, 3, 3, DData::kCurrent, false, 5},
        {&ten, 0, -4, DData::kEnd, true, 6},      {&ten, 0, 1, DData::kEnd, false, 10},
        {&ten, 3, -11, DData::kEnd, false, 0},    {&file, 0, -4, DData::kEnd, true, 96},
        {&file, 0, 150, DData::kBegin, true, 150}, {&file, 0, -101, DData::kEnd, false, 0},
        {&ten, 4, 0, 3, false, 4},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.stream->Seek(c.start, DData::kBegin));
        EXPECT_EQ(c.stream->Seek(c.distance, c.origin), c.ok) << c.distance << " from " << c.origin;
        EXPECT_EQ(c.stream->Tell(), c.position) << c.distance << " from " << c.origin;
    }
    char byte;
    // Four bytes from the end of the ten-byte window at 30 is file offset 36, whose digit is '6'.
    ASSERT_TRUE(ten.Seek(-4, DData::kEnd));
    EXPECT_EQ(ten.Read(1, &byte), 1);
    EXPECT_EQ(byte, '6');
}

TEST_F(DDataFileTest, TheThrowFlagTurnsFailuresIntoExceptions)
{
    const std::string path = MakeFile("t.bin", Digits(20));
    DData file;
    ASSERT_TRUE(file.Open(path.c_str(), DData::kRead));
    // SetThrow returns the previous setting, false here.
    EXPECT_FALSE(file.SetThrow(true));
    EXPECT_TRUE(file.GetThrow());
    DData window;
    ASSERT_TRUE(window.OpenWindow(file, 0, 4)); // inherits the flag
    char buffer[8];
    EXPECT_EQ(window.Read(8, buffer), 4);
    // Once the flag is on, both a read at the window's end and a seek before its start throw.
    EXPECT_THROW(window.Read(1, buffer), dbtl::DExceptFile);
    EXPECT_THROW(window.Seek(-1, DData::kBegin), dbtl::DExceptFile);
    EXPECT_TRUE(window.SetThrow(false));
    EXPECT_FALSE(window.Seek(9, DData::kBegin));
    EXPECT_EQ(window.Read(1, buffer), -1);
    file.Close();
    // Close also clears the throw flag.
    EXPECT_FALSE(file.GetThrow());
}

TEST_F(DDataFileTest, AWindowKeepsTheFileOpenAfterItsSourceCloses)
{
    const std::string path = MakeFile("k.bin", Digits(30));
    DData first;
    DData second;
    {
        DData file;
        ASSERT_TRUE(file.Open(path.c_str(), DData::kRead));
        ASSERT_TRUE(first.OpenWindow(file, 0, 10));
        // The window and the duplicate each keep the file open, so second can still read after the
        // source and first are closed. Offset 20 gives "0123", and the size is still 30.
        ASSERT_TRUE(second.Duplicate(file));
    }
    first.Close();
    char buffer[4];
    ASSERT_TRUE(second.Seek(20, DData::kBegin));
    EXPECT_EQ(second.Read(4, buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(second.GetSize(), 30);
}

TEST(DDataOverride, ReadsThroughTheBackEndAtTheWindowsPlace)
{
    dbtl::rcptr<FakeOverride> backend;
    backend.Create();
    backend->bytes = "0123456789abcdef";
    DData stream;
    // An empty back-end pointer is refused, while a null name is accepted.
    EXPECT_FALSE(stream.OpenOverride("x", dbtl::rcptr<dbtl::DDataOverride>()));
    ASSERT_TRUE(stream.OpenOverride(nullptr, backend));
    EXPECT_STREQ(stream.GetName(), "(override)");
    EXPECT_EQ(stream.GetSize(), 16);

    DData window;
    ASSERT_TRUE(window.OpenWindow(stream, 10, -1));
    EXPECT_EQ(window.GetSize(), 6);
    char buffer[4];
    EXPECT_EQ(window.Read(3, buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // The window's position 0 maps to back-end offset 10, so the back end was last told to seek
    // there.
    EXPECT_EQ(backend->seeks.back(), 10);
    EXPECT_TRUE(window.Seek(-1, DData::kEnd));
    EXPECT_EQ(window.Tell(), 5);

    // With seeks from 12 refused, the window's seek to 4 fails. The window keeps position 1, and
    // the back end ends at 11, its offset for that position.
    backend->refuseSeeksFrom = 12;
    ASSERT_TRUE(window.Seek(1, DData::kBegin));
    EXPECT_FALSE(window.Seek(4, DData::kBegin));
    EXPECT_EQ(window.Tell(), 1);
    EXPECT_EQ(backend->position, 11); // put back where it was

    backend->failWrites = true;
    // A failing back-end write returns -1, yet Flush still reaches the back end exactly once.
    EXPECT_EQ(stream.Write(2, "zz"), -1);
    EXPECT_TRUE(stream.Flush());
    EXPECT_EQ(backend->flushes, 1);
}

TEST(DDataMemory, HonoursItsAccessAndSize)
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(8);
    std::memcpy(block.Get(), "ABCDEFGH", 8);
    DData readOnly;
    ASSERT_TRUE(readOnly.OpenMemory("mem", block, 8, DData::kRead));
    char buffer[10];
    EXPECT_EQ(readOnly.Write(1, "x"), -1);
    EXPECT_TRUE(readOnly.Seek(6, DData::kBegin));
    // Reading 10 at position 6 of 8 gives 2, and a further read at the end returns -1. A seek to 9
    // then fails but leaves the position at the end, 8.
    EXPECT_EQ(readOnly.Read(10, buffer), 2);
    EXPECT_EQ(readOnly.Read(1, buffer), -1);
    EXPECT_FALSE(readOnly.Seek(9, DData::kBegin));
    EXPECT_EQ(readOnly.Tell(), 8);
    EXPECT_TRUE(readOnly.Flush());

    DData writable;
    ASSERT_TRUE(writable.OpenMemory("mem", block, 8, DData::kRead | DData::kWrite));
    ASSERT_TRUE(writable.Seek(-3, DData::kEnd));
    // The write is cut at the block's fixed size: from offset 5 only xyz fit, and they land in the
    // shared block itself.
    EXPECT_EQ(writable.Write(5, "xyzuv"), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.Get()), 8), "ABCDExyz");
}

// Byte i of the block is i & 0xFF, so every byte read shows where it came
// from.
TEST(DDataMemory, AReadGivesThePositionItsBytesCameFrom)
{
    constexpr std::int64_t kSize = 1 << 16;
    dbtl::rcptr<unsigned char> block;
    block.Alloc(kSize);
    for (std::int64_t i = 0; i < kSize; ++i)
        block[i] = static_cast<unsigned char>(i & 0xFF);
    DData file;
    ASSERT_TRUE(file.OpenMemory("mem", block, kSize, DData::kRead));

    DData window;
    ASSERT_TRUE(window.OpenWindow(file, 100, 50));
    std::int64_t position = -1;
    // Returns the size and fills in the current position in one call.
    EXPECT_EQ(window.GetSizeAndPosition(position), 50);
    EXPECT_EQ(position, 0);
    ASSERT_TRUE(window.Seek(45, DData::kBegin));
    unsigned char bytes[8];
    // The read of 8 at 45 is cut to the window's last 5 bytes. The position reports 45, where the
    // read began, and the first byte 145 is block offset 100 plus 45.
    EXPECT_EQ(window.Read(8, bytes, position), 5);
    EXPECT_EQ(position, 45);
    EXPECT_EQ(bytes[0], 145);
    EXPECT_EQ(window.GetSizeAndPosition(position), 50);
    EXPECT_EQ(position, 50);
    window.SetThrow(true);
    EXPECT_THROW(window.Read(1, bytes, position), dbtl::DExceptFile);

    // One stream read from two threads: each read's position and its bytes
    // are taken together.
    std::atomic<int> mismatches{0};
    const auto reader = [&] {
        unsigned char field[3];
        std::int64_t at = -1;
        // Each read reports where its bytes began, and the loop ends when the shared stream is
        // used up. If a position were taken apart from its read, the other thread's read could
        // slip between them and the first byte would no longer equal that offset modulo 256.
        while (file.Read(sizeof field, field, at) > 0) {
            if (field[0] != (at & 0xFF))
                ++mismatches;
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    first.join();
    second.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace
