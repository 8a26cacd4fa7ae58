/*
 * Tests of mounting resource archives into the process-wide file layer. Archive images are built
 * in memory with ArchiveImage, written to a temporary folder, mounted, then read back through
 * kovFileOpen and kovFileRead. The fixture starts and ends the layer around each test so mounts
 * never carry over. The cases cover buffered and large reads, seeks, name lookup, duplicates and
 * mount order, malformed images, empty and nested archives, index reading without a mount, and the
 * path a handle reports.
 */
#include "base/kov/kovbase.h"
#include "base/kov/kovfile.h"

#include "kov_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kovtest::ArchiveImage;
using kovtest::Bytes;

// Each test mounts into the process-wide file layer, so each ends it.
class KovArchive : public ::testing::Test {
protected:
    void SetUp() override { kovBaseInit(); }
    void TearDown() override { kovBaseTerm(); }

    // Names are joined under the test's temporary folder and widened to UTF-16 for the layer.
    std::u16string path(const std::string& name) const { return kovtest::widen(temp / name); }

    std::u16string store(const std::string& name, const Bytes& bytes)
    {
        kovtest::writeFile(temp / name, bytes);
        return path(name);
    }

    // Reads up to n bytes with the file lock held and trims to the count reported, so a read near
    // the end comes back shorter.
    Bytes read(KOVRA_FILE* file, size_t n)
    {
        Bytes out(n);
        size_t count = 0;
        KovFileLockGuard hold;
        EXPECT_EQ(kovFileRead(n, out.data(), file, &count), KOV_OK);
        out.resize(count);
        return out;
    }

    Bytes readEntry(const char16_t* name, int32_t mode = KOV_FILE_READ)
    {
        KOVRA_FILE* file = kovFileOpen(mode, name, 0);
        // A failed open yields a two-byte marker that differs from every expected content here, so
        // the comparison fails visibly.
        if (!file)
            return {0xDE, 0xAD};
        uint64_t size = 0;
        // The whole entry is read in one call sized by kovFileGetSize.
        kovFileGetSize(&size, file);
        Bytes out = read(file, static_cast<size_t>(size));
        kovFileClose(file);
        return out;
    }

    kovtest::TempDir temp;
};

TEST_F(KovArchive, EntriesReadUnscrambledAcrossBufferEdgesAndDirectReads)
{
    const Bytes big = kovtest::pattern(5000, 3);
    // 1025 bytes puts one byte past a 1024-byte boundary.
    const Bytes odd = kovtest::pattern(1025, 9);
    const std::u16string archive =
        store("res.dat", ArchiveImage().add(u"sys/Big.bin", big).add(u"odd.bin", odd).scrambled());
    ASSERT_EQ(kovArchiveMount(archive.c_str()), KOV_OK);

    // The entry is stored as sys/Big.bin, so these lookups show that case is ignored.
    EXPECT_EQ(readEntry(u"sys/big.bin"), big);
    KOVRA_FILE* file = kovFileOpen(KOV_FILE_READ, u"SYS/BIG.BIN", 0);
    ASSERT_NE(file, nullptr);
    // Small reads go through the buffer and cross its 1024-byte edge.
    Bytes stitched;
    // Nine reads of 333 take 2997 bytes, crossing the 1024 and 2048 edges; the 4000-byte read then
    // gets only the remaining 2003.
    for (int i = 0; i < 9; ++i) {
        const Bytes part = read(file, 333);
        stitched.insert(stitched.end(), part.begin(), part.end());
    }
    // A large read bypasses the buffer.
    const Bytes rest = read(file, 4000);
    stitched.insert(stitched.end(), rest.begin(), rest.end());
    EXPECT_EQ(stitched, big);
    kovFileClose(file);

    KOVRA_FILE* entry = kovFileOpen(KOV_FILE_READ, u"odd.bin", 0);
    ASSERT_EQ(kovFileSeek(0, entry, 1020), KOV_OK);
    // Only 5 bytes remain after offset 1020 of a 1025-byte entry, so the 10-byte read comes back
    // short.
    EXPECT_EQ(read(entry, 10), Bytes(odd.begin() + 1020, odd.end()));
    // With origin 2 the offset counts from the entry's end: 0 lands on the end and is accepted, 1
    // would pass it and gives KOV_E_IO.
    EXPECT_EQ(kovFileSeek(2, entry, 0), KOV_OK);
    EXPECT_EQ(kovFileSeek(2, entry, 1), KOV_E_IO);
    kovFileClose(entry);
}

TEST_F(KovArchive, LookupRules)
{
    // The same name exists on disk and in the archive, so each lookup shows which one it reached.
    store("sys/config.txt", {'d', 'i', 's', 'k'});
    const std::u16string archive =
        store("res.dat", ArchiveImage().add(u"sys/config.txt", {'a', 'r', 'c'}).add(path("abs.bin"), {7}).scrambled());
    ASSERT_EQ(kovArchiveMount(archive.c_str()), KOV_OK);
    // Archive names are looked up as written: no resolution.
    EXPECT_EQ(kovFileExists(u"sys/config.txt"), KOV_OK);
    EXPECT_EQ(kovFileExists(u"./sys/config.txt"), KOV_E_NOT_FOUND);
    EXPECT_EQ(kovFileExists(u"sys/"), KOV_E_NOT_FOUND);
    EXPECT_EQ(readEntry(u"Sys/Config.TXT"), (Bytes{'a', 'r', 'c'}));
    // Mode 0 prefers the archive, mode 1 reads the disk.
    const std::u16string onDisk = path("sys/config.txt");
    EXPECT_EQ(readEntry(path("abs.bin").c_str()), Bytes{7});
    EXPECT_EQ(readEntry(onDisk.c_str(), KOV_FILE_READ_DISK), (Bytes{'d', 'i', 's', 'k'}));
    // An archive name cannot be opened for writing.
    EXPECT_EQ(kovFileOpen(KOV_FILE_WRITE, u"sys/config.txt", 0), nullptr);
}

TEST_F(KovArchive, DuplicatesAndMountOrder)
{
    // x and X are one name under case-blind lookup, so this archive holds a duplicate.
    const std::u16string first = store("a.dat", ArchiveImage().add(u"x", {1}).add(u"X", {2}).add(u"only-a", {3}).scrambled());
    const std::u16string second = store("b.dat", ArchiveImage().add(u"x", {4}).scrambled());
    ASSERT_EQ(kovArchiveMount(first.c_str()), KOV_OK);
    EXPECT_EQ(readEntry(u"x"), Bytes{1}); // the first entry of a name wins inside one archive
    ASSERT_EQ(kovArchiveMount(second.c_str()), KOV_OK);
    EXPECT_EQ(readEntry(u"x"), Bytes{4}); // a later mount wins over an earlier one
    EXPECT_EQ(readEntry(u"only-a"), Bytes{3});
}

TEST_F(KovArchive, BadArchivesAreRefused)
{
    // Each case patches the unscrambled image and scrambles it afterward, so every fault sits at a
    // known offset: the magic at 0, a word at 4, the fields the cases call N and L at 16 and 20,
    // and an entry size at 32.
    const Bytes good = ArchiveImage().add(u"name", kovtest::pattern(40)).plain();
    auto with = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
        Bytes copy = good;
        size_t i = offset;
        for (uint8_t b : bytes)
            copy[i++] = b;
        return copy;
    };
    struct Case {
        const char* what;
        Bytes plain;
    };
    const Case cases[] = {
        {"bad magic", with(0, {'A', 'A', 'F', 'D'})},
        {"non-zero word at offset 4", with(4, {0, 0, 0, 1})},
        {"index cut short", Bytes(good.begin(), good.begin() + 24)},
        {"header cut short", Bytes(good.begin(), good.begin() + 10)},
        {"N larger than the file", with(16, {0x7F, 0xFF, 0xFF, 0xFF})},
        {"L larger than the file", with(20, {0x40, 0, 0, 0})},
        {"size larger than the file", with(32, {0, 0, 0, 0, 0, 0, 0, 41})},
        {"size wrapping around", with(32, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"empty file", Bytes{}},
    };
    for (const Case& c : cases) {
        const std::u16string archive = store("bad.dat", ArchiveImage::scramble(c.plain));
        // A refused mount must also leave no entry visible.
        EXPECT_EQ(kovArchiveMount(archive.c_str()), KOV_E_IO) << c.what;
        EXPECT_EQ(kovFileExists(u"name"), KOV_E_NOT_FOUND) << c.what;
    }
    // A missing archive file gives KOV_E_NOT_FOUND rather than KOV_E_IO.
    EXPECT_EQ(kovArchiveMount(path("none.dat").c_str()), KOV_E_NOT_FOUND);
    // The unpatched image mounts, so each refusal comes from its patch alone.
    const std::u16string fine = store("good.dat", ArchiveImage::scramble(good));
    EXPECT_EQ(kovArchiveMount(fine.c_str()), KOV_OK);
    EXPECT_EQ(readEntry(u"name"), kovtest::pattern(40));
}

TEST_F(KovArchive, EmptyArchiveAndEmptyEntries)
{
    ASSERT_EQ(kovArchiveMount(store("empty.dat", ArchiveImage().scrambled()).c_str()), KOV_OK);
    ASSERT_EQ(kovArchiveMount(store("zero.dat", ArchiveImage().add(u"z", {}).scrambled()).c_str()), KOV_OK);
    EXPECT_EQ(readEntry(u"z"), Bytes{});
}

TEST_F(KovArchive, ArchiveInsideAnArchive)
{
    const Bytes inner = ArchiveImage().add(u"deep.txt", {'d', 'e', 'e', 'p'}).plain();
    // Stored inside the outer archive, the inner image is scrambled by its
    // position in the outer file, which the outer writer does as a whole.
    const Bytes outer = ArchiveImage().add(u"pad", kovtest::pattern(77)).add(u"inner.dat", inner).scrambled();
    ASSERT_EQ(kovArchiveMount(store("outer.dat", outer).c_str()), KOV_OK);
    // The inner archive is mounted by its entry name, so mounting finds names through archives
    // already mounted.
    ASSERT_EQ(kovArchiveMount(u"inner.dat"), KOV_OK);
    EXPECT_EQ(readEntry(u"deep.txt"), (Bytes{'d', 'e', 'e', 'p'}));
}

TEST_F(KovArchive, IndexCanBeReadWithoutMounting)
{
    const std::u16string archive = store("i.dat", ArchiveImage().add(u"Dir/A.txt", {1, 2}).add(u"b", {3}).scrambled());
    std::vector<KOVRA_ARCHIVE_ENTRY> entries;
    ASSERT_EQ(kovArchiveReadIndex(archive.c_str(), &entries), KOV_OK);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, u"Dir/A.txt");
    EXPECT_EQ(entries[0].size, 2u);
    // Entry data lies back to back in index order: b starts right after the two bytes of
    // Dir/A.txt.
    EXPECT_EQ(entries[1].offset, entries[0].offset + 2);
    // Reading the index mounts nothing.
    EXPECT_EQ(kovFileExists(u"b"), KOV_E_NOT_FOUND);
    // A three-byte file is refused as an archive.
    EXPECT_EQ(kovArchiveReadIndex(store("x.dat", {1, 2, 3}).c_str(), &entries), KOV_E_IO);
}

TEST_F(KovArchive, HandlesKeepTheirVirtualPath)
{
    ASSERT_EQ(kovArchiveMount(store("p.dat", ArchiveImage().add(u"img/a.png", {1}).scrambled()).c_str()), KOV_OK);
    KOVRA_FILE* file = kovFileOpen(KOV_FILE_READ, u"IMG/A.png", 0);
    ASSERT_NE(file, nullptr);
    // The handle reports the name as passed to kovFileOpen, not the spelling stored in the
    // archive.
    EXPECT_EQ(std::u16string(kovFileGetPath(file)), u"IMG/A.png");
    kovFileClose(file);
}

} // namespace
