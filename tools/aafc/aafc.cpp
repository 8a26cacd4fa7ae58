/*
 * Builds, lists and extracts AAFC archives through the kov file layer, and reports every failure
 * by throwing Error with a message. collect walks a directory into entries sorted by name,
 * refusing names that differ only in letter case. write puts a header, an index of names and
 * sizes, and then each file's bytes into a scrambled temporary file, renamed over the target only
 * once all of that succeeded. extract reads the index through list, then copies each entry's bytes
 * from its offset into the target directory.
 */
#include "tools/aafc/aafc.h"

#include "base/kov/kovstr.h"
#include "base/kov/kovutf8.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <utility>

namespace aafc {

namespace {

constexpr uint32_t kMagic = 0x41414643; // "AAFC"
// Buffer size for copying file bodies in both write and extract.
constexpr size_t kChunk = 64 * 1024;

// Kov file calls take an absolute, normalised UTF-16 path.
std::u16string virtualPath(const std::filesystem::path& path)
{
    return kovUtf8ToUtf16(std::filesystem::absolute(path).lexically_normal().string());
}

std::string utf8(const std::u16string& text)
{
    return kovUtf16ToUtf8(text);
}

// Lowercased copy used as the key for case-insensitive duplicate checks in collect and extract.
std::u16string folded(std::u16string name)
{
    kovStrToLower(name.data());
    return name;
}

void check(KOVRA_RESULT result, const std::string& what)
{
    if (result != KOV_OK)
        throw Error(what);
}

// The write runs while a KovFileLockGuard is held; the count written is not checked here.
void writeBytes(KOVRA_FILE* file, const char* data, size_t n, const std::string& what)
{
    KovFileLockGuard hold;
    size_t count = 0;
    check(kovFileWrite(data, file, n, &count), what);
}

// Copies the source in 64 KiB chunks, checking the total against the size recorded in the index.
// If the file grew, copying stops before the chunk that passes entry.size, and if it shrank the
// total falls short; either way the mismatch throws. For example, a file listed at 100 bytes that
// now has 150 stops at 150 > 100.
void copyInto(KOVRA_FILE* out, const Entry& entry, const std::string& archiveName)
{
    std::ifstream in(entry.source, std::ios::binary);
    if (!in)
        throw Error("cannot read " + entry.source.string());
    std::vector<char> chunk(kChunk);
    uint64_t copied = 0;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<size_t>(in.gcount());
        // Zero bytes read means end of file.
        if (got == 0)
            break;
        copied += got;
        if (copied > entry.size)
            break;
        writeBytes(out, chunk.data(), got, "cannot write " + archiveName);
    }
    // Only bad() is a read failure; eof and fail are the normal way the loop ends.
    if (in.bad())
        throw Error("cannot read " + entry.source.string());
    if (copied != entry.size)
        throw Error(entry.source.string() + " changed size while it was being stored");
}

// Rejects names that would leave the extraction directory.
bool safeName(const std::u16string& name)
{
    // Refuses empty names, a leading '/', any backslash or NUL, and after that any ".." component
    // or root.
    if (name.empty() || name[0] == u'/' || name.find(u'\\') != std::u16string::npos || name.find(u'\0') != std::u16string::npos)
        return false;
    const std::filesystem::path path(utf8(name));
    for (const auto& part : path) {
        if (part == "..")
            return false;
    }
    return !path.has_root_path();
}

} // namespace

// The directory must exist. Only regular files are stored, each named by its path relative to the
// directory with '/' separators.
std::vector<Entry> collect(const std::filesystem::path& directory)
{
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error))
        throw Error(directory.string() + " is not a directory");
    std::vector<Entry> entries;
    for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        const std::string relative = std::filesystem::relative(it->path(), directory).generic_string();
        entries.push_back(Entry{kovUtf8ToUtf16(relative), it->path(), it->file_size()});
    }
    if (error)
        throw Error("cannot walk " + directory.string() + ": " + error.message());
    // Sorting by UTF-16 code units makes the order independent of how the directory is iterated.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Maps each folded name to the first original name, so a clash can report both spellings.
    std::map<std::u16string, std::u16string> seen;
    for (const Entry& entry : entries) {
        const auto [it, fresh] = seen.emplace(folded(entry.name), entry.name);
        if (!fresh)
            throw Error("names differ only in letter case: " + utf8(it->second) + " and " + utf8(entry.name));
    }
    return entries;
}

void write(const std::filesystem::path& archive, const std::vector<Entry>& entries)
{
    if (entries.size() > UINT32_MAX)
        throw Error("too many entries");
    // The temporary sits next to the target with ".tmp" appended, so the rename stays in the same
    // directory.
    const std::filesystem::path temporary = archive.string() + ".tmp";
    const std::string name = archive.string();
    try {
        KovFileHandle out(kovFileOpen(KOV_FILE_WRITE, virtualPath(temporary).c_str(), KOV_FILE_CREATE | KOV_FILE_SCRAMBLED));
        if (!out.get())
            throw Error("cannot create " + temporary.string());
        const std::string failed = "cannot write " + name;
        // Header: the magic, a zero u32, a zero u64, then the entry count.
        check(kovFileWriteU32(out.get(), kMagic), failed);
        check(kovFileWriteU32(out.get(), 0), failed);
        check(kovFileWriteU64(out.get(), 0), failed);
        check(kovFileWriteU32(out.get(), static_cast<uint32_t>(entries.size())), failed);
        // Index: each name's length in UTF-16 units, the name, then its size in bytes.
        for (const Entry& entry : entries) {
            if (entry.name.size() > UINT32_MAX)
                throw Error("name too long");
            check(kovFileWriteU32(out.get(), static_cast<uint32_t>(entry.name.size())), failed);
            check(kovFileWriteUtf16(out.get(), entry.name.data(), entry.name.size()), failed);
            check(kovFileWriteU64(out.get(), entry.size), failed);
        }
        // Bodies follow the whole index, in the same order as the index.
        for (const Entry& entry : entries)
            copyInto(out.get(), entry, name);
        check(kovFileFlush(out.get()), failed);
        // Closing explicitly lets a close failure be reported like any write failure.
        check(out.close(), failed);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    std::error_code error;
    // The target is replaced only here; if the rename fails the temporary is removed too.
    std::filesystem::rename(temporary, archive, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw Error("cannot replace " + name);
    }
}

// A missing file is reported as not opened; any other failure from the index reader counts as a
// malformed archive.
std::vector<KOVRA_ARCHIVE_ENTRY> list(const std::filesystem::path& archive)
{
    std::vector<KOVRA_ARCHIVE_ENTRY> entries;
    const KOVRA_RESULT result = kovArchiveReadIndex(virtualPath(archive).c_str(), &entries);
    if (result == KOV_E_NOT_FOUND)
        throw Error("cannot open " + archive.string());
    if (result != KOV_OK)
        throw Error(archive.string() + " is not a well-formed archive");
    return entries;
}

// Entries are handled in index order. An unsafe name throws and stops the run, leaving earlier
// entries already written. A later name that folds to an earlier one is skipped with a warning, so
// the first one wins.
void extract(const std::filesystem::path& archive, const std::filesystem::path& directory,
    const std::function<void(const std::string&)>& warn)
{
    const std::vector<KOVRA_ARCHIVE_ENTRY> entries = list(archive);
    KovFileHandle in(kovFileOpen(KOV_FILE_READ_DISK, virtualPath(archive).c_str(), KOV_FILE_SCRAMBLED));
    if (!in.get())
        throw Error("cannot open " + archive.string());
    std::set<std::u16string> written;
    std::vector<char> chunk(kChunk);
    for (const KOVRA_ARCHIVE_ENTRY& entry : entries) {
        const std::string name = utf8(entry.name);
        if (!safeName(entry.name))
            throw Error("entry name leaves the directory: " + name);
        if (!written.insert(folded(entry.name)).second) {
            warn("skipped " + name + ": an earlier entry has the same name");
            continue;
        }
        const std::filesystem::path target = directory / std::filesystem::path(name);
        std::error_code error;
        // A failure here is ignored; opening the file below then fails and throws.
        std::filesystem::create_directories(target.parent_path(), error);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out)
            throw Error("cannot create " + target.string());
        check(kovFileSeek(0, in.get(), static_cast<int64_t>(entry.offset)), "cannot read " + name);
        uint64_t left = entry.size;
        while (left > 0) {
            // Reads at most 64 KiB at a time, less for the last piece of an entry.
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
            size_t count = 0;
            {
                // The lock is held only around each read.
                KovFileLockGuard hold;
                check(kovFileRead(want, chunk.data(), in.get(), &count), "cannot read " + name);
            }
            // A short read means the archive ends before this entry's recorded size.
            if (count != want)
                throw Error("archive ends inside " + name);
            out.write(chunk.data(), static_cast<std::streamsize>(count));
            left -= count;
        }
        if (!out.flush())
            throw Error("cannot write " + target.string());
    }
}

} // namespace aafc
