/*
 * Drives the kov buffered file layer on files in a fresh temporary directory: plain and big-endian
 * typed reads and writes, seeking and truncation, sharing between open handles, the
 * case-insensitive fallback for disk names, errors surfacing on flush and close, and UTF-8 text
 * lines with a byte order mark and line-end conversion. Every raw kovFileRead and kovFileWrite
 * here runs while a KovFileLockGuard is held, through readAll, write or a local block.
 */
#include "base/kov/kovfile.h"
#include "base/kov/kovpath.h"

#include "kov_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kovtest::Bytes;

class KovFile : public ::testing::Test {
protected:
    std::u16string path(const std::string& name) const { return kovtest::widen(temp / name); }

    // Reads chunk bytes at a time until a read reports 0, keeping only the count each read
    // returned; 5000 bytes in chunks of 4096 come as 4096, 904, then 0.
    Bytes readAll(KOVRA_FILE* file, size_t chunk)
    {
        Bytes out;
        KovFileLockGuard hold;
        for (;;) {
            Bytes part(chunk);
            size_t count = 0;
            EXPECT_EQ(kovFileRead(chunk, part.data(), file, &count), KOV_OK);
            if (count == 0)
                return out;
            out.insert(out.end(), part.begin(), part.begin() + static_cast<long>(count));
        }
    }

    // Expects one write call to take every byte; a short count fails the test.
    void write(KOVRA_FILE* file, const Bytes& bytes)
    {
        KovFileLockGuard hold;
        size_t count = 0;
        ASSERT_EQ(kovFileWrite(bytes.data(), file, bytes.size(), &count), KOV_OK);
        ASSERT_EQ(count, bytes.size());
    }

    kovtest::TempDir temp;
};

TEST_F(KovFile, WriteThenReadBackInAnyChunking)
{
    const Bytes data = kovtest::pattern(5000);
    KOVRA_FILE* out = kovFileOpen(KOV_FILE_WRITE, path("data.bin").c_str(), KOV_FILE_CREATE);
    ASSERT_NE(out, nullptr);
    write(out, data);
    uint64_t size = 0;
    // The size already counts the 5000 bytes written, before close.
    EXPECT_EQ(kovFileGetSize(&size, out), KOV_OK);
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(kovFileClose(out), KOV_OK);
    EXPECT_EQ(kovtest::readFile(temp / "data.bin"), data);

    // Only 1 divides 5000, so each other size ends with a short read (7 leaves 2, 1023 leaves 908)
    // before the 0 that stops readAll.
    for (size_t chunk : {1u, 7u, 1023u, 1024u, 4096u}) {
        KOVRA_FILE* in = kovFileOpen(KOV_FILE_READ_DISK, path("data.bin").c_str(), 0);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(readAll(in, chunk), data) << chunk;
        kovFileClose(in);
    }
}

TEST_F(KovFile, BigEndianTypedValues)
{
    KOVRA_FILE* out = kovFileOpen(KOV_FILE_WRITE_ALT, path("typed").c_str(), KOV_FILE_CREATE);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(kovFileWriteU32(out, 0x01020304u), KOV_OK);
    EXPECT_EQ(kovFileWriteU64(out, 0x1112131415161718ull), KOV_OK);
    EXPECT_EQ(kovFileWriteF32(out, 1.0f), KOV_OK);
    EXPECT_EQ(kovFileWriteUtf16(out, u"A\u3042", 2), KOV_OK);
    EXPECT_EQ(kovFileClose(out), KOV_OK);
    // Each value is written most significant byte first: 1.0f as its bits 3F 80 00 00, and each
    // UTF-16 unit as two bytes, A as 00 41 and U+3042 as 30 42.
    EXPECT_EQ(kovtest::readFile(temp / "typed"),
        (Bytes{1, 2, 3, 4, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x3F, 0x80, 0, 0, 0, 0x41, 0x30, 0x42}));

    KOVRA_FILE* in = kovFileOpen(KOV_FILE_READ, path("typed").c_str(), 0);
    ASSERT_NE(in, nullptr);
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    char16_t text[2];
    EXPECT_EQ(kovFileReadU32(in, &u32), KOV_OK);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(kovFileReadU64(in, &u64), KOV_OK);
    EXPECT_EQ(u64, 0x1112131415161718ull);
    EXPECT_EQ(kovFileReadU32(in, &u32), KOV_OK);
    EXPECT_EQ(u32, 0x3F800000u);
    EXPECT_EQ(kovFileReadUtf16(in, text, 2), KOV_OK);
    EXPECT_EQ(std::u16string(text, 2), u"A\u3042");
    // Once the file is used up, a further typed read returns KOV_E_IO.
    EXPECT_EQ(kovFileReadU32(in, &u32), KOV_E_IO);
    kovFileClose(in);
}

TEST_F(KovFile, SeekBounds)
{
    kovtest::writeFile(temp / "seek", kovtest::pattern(3000));
    KOVRA_FILE* in = kovFileOpen(KOV_FILE_READ, path("seek").c_str(), 0);
    ASSERT_NE(in, nullptr);
    uint64_t position = 0;
    // The first argument picks the origin: 2 is the end (3000 + 0), 1 the current position (3000 -
    // 1000 = 2000).
    EXPECT_EQ(kovFileSeek(2, in, 0), KOV_OK);
    kovFileTell(&position, in);
    EXPECT_EQ(position, 3000u);
    EXPECT_EQ(kovFileSeek(1, in, -1000), KOV_OK);
    kovFileTell(&position, in);
    EXPECT_EQ(position, 2000u);
    // Seeking one past the end fails and the position is then read as 0; seeking before the start
    // and an origin of 7 fail too.
    EXPECT_EQ(kovFileSeek(2, in, 1), KOV_E_IO);
    kovFileTell(&position, in);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(kovFileSeek(1, in, -1), KOV_E_IO);
    EXPECT_EQ(kovFileSeek(7, in, 0), KOV_E_IO);

    // Seeking forward inside the buffered bytes and back out of them.
    uint8_t byte = 0;
    size_t count = 0;
    const Bytes expected = kovtest::pattern(3000);
    kovFileSeek(0, in, 10);
    {
        KovFileLockGuard hold;
        kovFileRead(1, &byte, in, &count);
    }
    EXPECT_EQ(byte, expected[10]);
    kovFileSeek(1, in, 500);
    {
        KovFileLockGuard hold;
        kovFileRead(1, &byte, in, &count);
    }
    // Reading the byte at 10 leaves the position at 11, so a relative seek of 500 lands on 511.
    EXPECT_EQ(byte, expected[511]);
    kovFileSeek(0, in, 3);
    {
        KovFileLockGuard hold;
        kovFileRead(1, &byte, in, &count);
    }
    EXPECT_EQ(byte, expected[3]);
    kovFileClose(in);
}

TEST_F(KovFile, WritableSeekTellAndTruncate)
{
    KOVRA_FILE* out = kovFileOpen(KOV_FILE_WRITE, path("w").c_str(), KOV_FILE_CREATE);
    ASSERT_NE(out, nullptr);
    write(out, kovtest::pattern(100));
    uint64_t position = 0;
    kovFileTell(&position, out);
    EXPECT_EQ(position, 100u);
    // Writing one byte at 40 leaves the position at 41, where truncation cuts the 100 bytes to 41,
    // the last being 0xAA.
    EXPECT_EQ(kovFileSeek(0, out, 40), KOV_OK);
    write(out, Bytes{0xAA});
    EXPECT_EQ(kovFileTruncate(out), KOV_OK);
    EXPECT_EQ(kovFileSeek(2, out, 1), KOV_E_IO);
    EXPECT_EQ(kovFileClose(out), KOV_OK);
    Bytes expected = kovtest::pattern(41);
    expected[40] = 0xAA;
    EXPECT_EQ(kovtest::readFile(temp / "w"), expected);
}

TEST_F(KovFile, SharingRules)
{
    kovtest::writeFile(temp / "shared", kovtest::pattern(10));
    KOVRA_FILE* a = kovFileOpen(KOV_FILE_READ_DISK, path("shared").c_str(), 0);
    KOVRA_FILE* b = kovFileOpen(KOV_FILE_READ_DISK, path("shared").c_str(), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two readers may share the file, but a writer is refused while either is open, even with
    // KOV_FILE_CREATE; an open writer in turn shuts out readers and a second writer.
    EXPECT_EQ(kovFileOpen(KOV_FILE_WRITE, path("shared").c_str(), KOV_FILE_CREATE), nullptr);
    kovFileClose(a);
    EXPECT_EQ(readAll(b, 4), kovtest::pattern(10));
    kovFileClose(b);

    KOVRA_FILE* w = kovFileOpen(KOV_FILE_WRITE, path("shared").c_str(), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(kovFileOpen(KOV_FILE_READ, path("shared").c_str(), 0), nullptr);
    EXPECT_EQ(kovFileOpen(KOV_FILE_WRITE, path("shared").c_str(), 0), nullptr);
    EXPECT_EQ(kovFileClose(w), KOV_OK);

    // Without KOV_FILE_CREATE a missing file does not open for writing; an empty path and an
    // unknown mode of 9 are refused too.
    EXPECT_EQ(kovFileOpen(KOV_FILE_WRITE, path("missing").c_str(), 0), nullptr);
    EXPECT_EQ(kovFileOpen(KOV_FILE_READ, path("missing").c_str(), 0), nullptr);
    EXPECT_EQ(kovFileOpen(KOV_FILE_READ, path("").c_str(), 0), nullptr);
    EXPECT_EQ(kovFileOpen(9, path("shared").c_str(), 0), nullptr);
}

// Only regular files open: a folder, and a pipe, whose open would wait for
// its other end. Both ends of the pipe are held open here, so that an open
// that took the pipe would return rather than hang the test.
TEST_F(KovFile, WhatIsNotARegularFileIsRefused)
{
    std::filesystem::create_directory(temp / "folder");
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    const int reader = open((temp / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = open((temp / "pipe").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    for (const char* name : {"folder", "pipe"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kovFileOpen(KOV_FILE_READ_DISK, path(name).c_str(), 0), nullptr);
        EXPECT_EQ(kovFileOpen(KOV_FILE_WRITE, path(name).c_str(), KOV_FILE_CREATE), nullptr);
        EXPECT_EQ(kovFileOpen(KOV_FILE_WRITE, path(name).c_str(), 0), nullptr);
    }
    close(writer);
    close(reader);
}

TEST_F(KovFile, DiskNamesFallBackToACaseInsensitiveMatch)
{
    kovtest::writeFile(temp / "Data/Sys/Config.TXT", {1, 2, 3});
    // Each part of the path falls back to a case-insensitive match, but only a file is found: the
    // directory is not, with or without a trailing slash.
    EXPECT_EQ(kovFileExists(path("data/sys/config.txt").c_str()), KOV_OK);
    EXPECT_EQ(kovFileExists(path("data/sys/").c_str()), KOV_E_NOT_FOUND);
    EXPECT_EQ(kovFileExists(path("data/sys").c_str()), KOV_E_NOT_FOUND);
    KOVRA_FILE* file = kovFileOpen(KOV_FILE_READ, path("DATA/sys/config.txt").c_str(), 0);
    ASSERT_NE(file, nullptr);
    // The handle keeps the path as it was asked for, not as it is spelt on disk.
    EXPECT_EQ(std::u16string(kovFileGetPath(file)), path("DATA/sys/config.txt"));
    // The same disk file through another spelling shares the open record.
    EXPECT_EQ(kovFileOpen(KOV_FILE_WRITE, path("Data/Sys/Config.TXT").c_str(), 0), nullptr);
    kovFileClose(file);

    // Creating in a differently spelt directory lands in the existing one.
    KOVRA_FILE* created = kovFileOpen(KOV_FILE_WRITE, path("data/SYS/new.bin").c_str(), KOV_FILE_CREATE);
    ASSERT_NE(created, nullptr);
    kovFileClose(created);
    EXPECT_TRUE(std::filesystem::exists(temp / "Data/Sys/new.bin"));
    // Exact names still win when both spellings exist.
    kovtest::writeFile(temp / "Data/Sys/config.txt", {9});
    KOVRA_FILE* exact = kovFileOpen(KOV_FILE_READ, path("Data/Sys/config.txt").c_str(), 0);
    EXPECT_EQ(readAll(exact, 8), Bytes{9});
    kovFileClose(exact);
}

TEST_F(KovFile, FailedFinalWriteIsPassedBack)
{
    KOVRA_FILE* full = kovFileOpen(KOV_FILE_WRITE, u"/dev/full", 0);
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    // The write only fills the buffer and succeeds; the device's refusal shows when the bytes are
    // flushed, at close or on an explicit flush.
    write(full, Bytes(10, 1));
    EXPECT_EQ(kovFileClose(full), KOV_E_DISK_FULL);
    KOVRA_FILE* again = kovFileOpen(KOV_FILE_WRITE, u"/dev/full", 0);
    ASSERT_NE(again, nullptr);
    write(again, Bytes(10, 1));
    EXPECT_EQ(kovFileFlush(again), KOV_E_DISK_FULL);
    kovFileClose(again);
}

TEST_F(KovFile, WriteLineMakesUtf8WithMarkAndCrLf)
{
    KOVRA_FILE* out = kovFileOpen(KOV_FILE_WRITE, path("t.txt").c_str(), KOV_FILE_CREATE | KOV_FILE_TEXT);
    ASSERT_NE(out, nullptr);
    size_t count = 0;
    // The mark EF BB BF goes first, the lone LF becomes CR LF, and the count is the 3 UTF-16 units
    // taken from the input.
    EXPECT_EQ(kovFileWriteLine(out, u"a\nb", &count, SIZE_MAX), KOV_OK);
    EXPECT_EQ(count, 3u);
    kovFileClose(out);
    EXPECT_EQ(kovtest::readFile(temp / "t.txt"), (Bytes{0xEF, 0xBB, 0xBF, 0x61, 0x0D, 0x0A, 0x62}));

    out = kovFileOpen(KOV_FILE_WRITE, path("t2.txt").c_str(), KOV_FILE_CREATE);
    // The mark is written here too, without KOV_FILE_TEXT. CR LF, LF CR and a lone CR each come
    // out as one CR LF; the count 10 covers every input unit: 1, CR, LF, 2, LF, CR, 3, CR, 4 and
    // U+3042.
    kovFileWriteLine(out, u"1\r\n2\n\r3\r4\u3042", &count, SIZE_MAX);
    EXPECT_EQ(count, 10u);
    // The last argument caps the units taken: xyz with 2 writes only x and y, with no line end
    // added.
    kovFileWriteLine(out, u"xyz", &count, 2);
    EXPECT_EQ(count, 2u);
    kovFileClose(out);
    EXPECT_EQ(kovtest::readFile(temp / "t2.txt"), (Bytes{0xEF, 0xBB, 0xBF, '1', 13, 10, '2', 13, 10, '3', 13, 10, '4',
                                                       0xE3, 0x81, 0x82, 'x', 'y'}));
}

TEST_F(KovFile, ReadLineHandlesEveryLineEndAndTheMark)
{
    Bytes text = {0xEF, 0xBB, 0xBF};
    const std::string body = "one\rtwo\nthree\r\nfour\n\rfive";
    text.insert(text.end(), body.begin(), body.end());
    text.insert(text.end(), {0xF0, 0x9F, 0x98, 0x80, 0xE3, 0x81, 0x82});
    kovtest::writeFile(temp / "lines.txt", text);
    KOVRA_FILE* in = kovFileOpen(KOV_FILE_READ, path("lines.txt").c_str(), KOV_FILE_TEXT);
    ASSERT_NE(in, nullptr);
    char16_t line[KOV_FILE_LINE];
    size_t count = 0;
    std::vector<std::u16string> lines;
    // The mark is skipped and CR, LF, CR LF and LF CR each end one line; the four-byte character
    // after five comes back as ?, and reads past the end still return KOV_OK with empty lines.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(kovFileReadLine(line, &count, in), KOV_OK);
        lines.emplace_back(line, count);
    }
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"one", u"two", u"three", u"four", u"five?\u3042", u"", u"", u""}));
    kovFileClose(in);
}

// The count is the whole line's, so that a caller can tell a cut line from
// one that just fits.
TEST_F(KovFile, LongLinesAreCutToTheOutput)
{
    std::string body(3000, 'x');
    body += "\n" + std::string(KOV_FILE_LINE - 1, 'y') + "\nnext";
    kovtest::writeFile(temp / "long.txt", Bytes(body.begin(), body.end()));
    KOVRA_FILE* in = kovFileOpen(KOV_FILE_READ, path("long.txt").c_str(), KOV_FILE_TEXT);
    char16_t line[KOV_FILE_LINE];
    size_t count = 0;
    ASSERT_EQ(kovFileReadLine(line, &count, in), KOV_OK);
    // The buffer holds KOV_FILE_LINE - 1 units plus the terminator, yet the count is the full
    // 3000, and the rest of the cut line is skipped so the next read starts at the y line.
    EXPECT_EQ(count, 3000u);
    EXPECT_EQ(std::u16string(line), std::u16string(KOV_FILE_LINE - 1, u'x'));
    ASSERT_EQ(kovFileReadLine(line, &count, in), KOV_OK);
    EXPECT_EQ(count, KOV_FILE_LINE - 1);
    EXPECT_EQ(std::u16string(line), std::u16string(KOV_FILE_LINE - 1, u'y'));
    ASSERT_EQ(kovFileReadLine(line, &count, in), KOV_OK);
    EXPECT_EQ(std::u16string(line), u"next");
    kovFileClose(in);
}

TEST_F(KovFile, BrokenUtf8EndsTheLineWithoutReadingPastIt)
{
    kovtest::writeFile(temp / "broken.txt", Bytes{'a', 0xE3, 0x81});
    KOVRA_FILE* in = kovFileOpen(KOV_FILE_READ, path("broken.txt").c_str(), KOV_FILE_TEXT);
    char16_t line[KOV_FILE_LINE];
    size_t count = 0;
    // The cut-off sequence E3 81 ends the line after a, and the next read yields an empty line
    // with count 0 rather than anything from those bytes.
    ASSERT_EQ(kovFileReadLine(line, &count, in), KOV_OK);
    EXPECT_EQ(std::u16string(line), u"a");
    ASSERT_EQ(kovFileReadLine(line, &count, in), KOV_OK);
    EXPECT_EQ(count, 0u);
    kovFileClose(in);
}

} // namespace
