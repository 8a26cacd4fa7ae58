// Virtual file layer: mounting "AAFC" resource archives and finding a file in them, newest archive first.

#include "base/kov/kovfileimpl.h"

#include "base/kov/kovstr.h"

#include <memory>
#include <unordered_map>
#include <vector>

// A resource archive ("AAFC"): every byte of the file is stored XORed with
// the low byte of its offset. Plain view, big-endian: magic "AAFC", u32 0,
// 8 reserved bytes, u32 N, then N index entries {u32 L, L UTF-16 units,
// u64 size}, then the entries' data back to back in index order.

namespace {

constexpr uint32_t kMagic = 0x41414643; // "AAFC"
constexpr uint64_t kSmallestEntry = 4 + 8; // L and size, empty name

struct Archive {
    KOVRA_FILE* file = nullptr;
    std::vector<KOVRA_ARCHIVE_ENTRY> entries;
    std::unordered_map<std::u16string, size_t> byName; // lower-cased name -> first entry
};

// Newest first.
std::vector<std::unique_ptr<Archive>> mounted;

std::u16string lowered(std::u16string text)
{
    for (char16_t& c : text)
        c = kovCharToLower(c);
    return text;
}

class IndexReader {
public:
    explicit IndexReader(KOVRA_FILE* file) : file_(file) {}

    bool Bytes(uint8_t* to, size_t n)
    {
        size_t count = 0;
        return kovFileRead(n, to, file_, &count) == KOV_OK && count == n;
    }
    bool U32(uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        value = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
        return true;
    }
    bool U64(uint64_t& value)
    {
        uint32_t high, low;
        if (!U32(high) || !U32(low))
            return false;
        value = (uint64_t{high} << 32) | low;
        return true;
    }
    uint64_t Remaining() const { return file_->size - file_->position; }

private:
    KOVRA_FILE* file_;
};

bool readIndex(KOVRA_FILE* file, Archive& archive)
{
    IndexReader in(file);
    uint32_t magic, zero, count;
    uint8_t reserved[8];
    if (!in.U32(magic) || magic != kMagic || !in.U32(zero) || zero != 0 || !in.Bytes(reserved, 8) || !in.U32(count))
        return false;
    // Every entry takes at least kSmallestEntry bytes of what is left.
    if (count > in.Remaining() / kSmallestEntry)
        return false;
    archive.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length;
        if (!in.U32(length) || length > (in.Remaining() - std::min<uint64_t>(in.Remaining(), 8)) / 2)
            return false;
        std::vector<uint8_t> raw(size_t{length} * 2);
        uint64_t size;
        if (!in.Bytes(raw.data(), raw.size()) || !in.U64(size))
            return false;
        std::u16string name(length, u'\0');
        for (uint32_t k = 0; k < length; ++k)
            name[k] = static_cast<char16_t>((raw[2 * k] << 8) | raw[2 * k + 1]);
        archive.entries.push_back(KOVRA_ARCHIVE_ENTRY{std::move(name), 0, size});
    }
    uint64_t offset = file->position;
    for (KOVRA_ARCHIVE_ENTRY& entry : archive.entries) {
        if (entry.size > file->size - offset)
            return false;
        entry.offset = offset;
        offset += entry.size;
    }
    for (size_t i = 0; i < archive.entries.size(); ++i)
        archive.byName.emplace(lowered(archive.entries[i].name), i);
    return true;
}

} // namespace

KOVRA_RESULT kovArchiveMount(const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    KOVRA_FILE* file = kovFileOpen(KOV_FILE_READ, path, KOV_FILE_SCRAMBLED);
    if (!file)
        return KOV_E_NOT_FOUND;
    auto archive = std::make_unique<Archive>();
    if (!readIndex(file, *archive)) {
        kovFileClose(file);
        return KOV_E_IO;
    }
    archive->file = file;
    mounted.insert(mounted.begin(), std::move(archive));
    return KOV_OK;
}

KOVRA_RESULT kovArchiveReadIndex(const char16_t* path, std::vector<KOVRA_ARCHIVE_ENTRY>* entries)
{
    std::lock_guard hold(_kovFileMutex());
    KOVRA_FILE* file = kovFileOpen(KOV_FILE_READ, path, KOV_FILE_SCRAMBLED);
    if (!file)
        return KOV_E_NOT_FOUND;
    Archive archive;
    const bool ok = readIndex(file, archive);
    kovFileClose(file);
    if (!ok)
        return KOV_E_IO;
    *entries = std::move(archive.entries);
    return KOV_OK;
}

bool _kovArchiveFind(const char16_t* name, KOVRA_FILE** file, uint64_t* offset, uint64_t* size)
{
    if (mounted.empty())
        return false;
    const std::u16string key = lowered(name);
    if (key.empty() || key.back() == u'/')
        return false;
    for (const auto& archive : mounted) {
        const auto found = archive->byName.find(key);
        if (found != archive->byName.end()) {
            const KOVRA_ARCHIVE_ENTRY& entry = archive->entries[found->second];
            *file = archive->file;
            *offset = entry.offset;
            *size = entry.size;
            return true;
        }
    }
    return false;
}

void _kovArchiveUnmountAll()
{
    for (const auto& archive : mounted)
        kovFileClose(archive->file);
    mounted.clear();
}
