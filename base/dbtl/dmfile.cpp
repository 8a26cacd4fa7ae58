/*
 * Reads a container's directory into entries_, a list whose entries each own a stream window onto
 * one member. The same entries are indexed through 256 bucket chains of raw pointers, keyed by the
 * byte sum of the name. Open drives the parse through the caller's stream and adds each record
 * with _AddEntry; any failure closes everything again. Lookups go through _Find, then _OpenEntry,
 * which opens a further window for the caller. Close, _AddEntry, _Find, OpenData and ListEntries
 * take lock_.
 */
#include "base/dbtl/dmfile.h"

#include "base/dbtl/dexcept.h"
#include "base/dbtl/dtext.h"
#include "base/text/sjis.h"

#include <cstring>

namespace dbtl {

namespace {

// The header is two 32-bit fields, magic and count; the smallest directory record is three 32-bit
// fields around an empty name.
constexpr std::int64_t kHeaderSize = 8;
constexpr std::int64_t kSmallestEntry = 12;

std::uint32_t ReadU32(DData& stream)
{
    unsigned char bytes[4];
    if (stream.Read(4, bytes) != 4)
        throw DExceptFile();
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint8_t BucketOf(const char* name, std::size_t length)
{
    // The byte sum wraps to 8 bits to pick a bucket; "ab" gives 97 + 98 = 195.
    unsigned sum = 0;
    for (std::size_t i = 0; i < length; ++i)
        sum += static_cast<unsigned char>(name[i]);
    return static_cast<std::uint8_t>(sum);
}

} // namespace

DMFile::DMFile() = default;

DMFile::~DMFile()
{
    Close();
}

void DMFile::Close()
{
    DSectionLock hold(lock_);
    open_ = false;
    // Buckets point into entries_ without owning them, so they are emptied before the entries go.
    std::memset(buckets_, 0, sizeof buckets_);
    entries_.RemoveAll();
    container_.Close();
}

void DMFile::_LowerName(char* text)
{
    for (std::size_t i = 0; text[i] != '\0';) {
        // Trail bytes are skipped so none is lowered as if it were a letter; a lead byte right
        // before the terminator ends the walk.
        if (text::isSjisLeadByte(text[i])) {
            if (text[i + 1] == '\0')
                break;
            i += 2;
            continue;
        }
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] + ('a' - 'A'));
        ++i;
    }
}

bool DMFile::Open(DData& source)
{
    if (open_) {
        Close();
        return false;
    }
    open_ = true;
    std::memset(buckets_, 0, sizeof buckets_);
    // With throwing forced on, every failed read lands in the catch; the caller's setting is
    // restored afterwards.
    const bool callerThrows = source.SetThrow(true);
    char containerName[kPathSize];
    DStrCopy(containerName, source.GetName());
    bool ok = false;
    try {
        source.Seek(0, DData::kBegin);
        const std::int64_t total = source.GetSize();
        if (ReadU32(source) != kMagic)
            throw DExceptFile();
        const std::uint32_t count = ReadU32(source);
        // Refuses counts the file cannot hold even with empty names: a 100-byte file allows at
        // most (100 - 8) / 12 = 7.
        if (static_cast<std::int64_t>(count) > (total - kHeaderSize) / kSmallestEntry)
            throw DExceptFile();
        if (!container_.OpenWindow(source, 0, -1))
            throw DExceptFile();
        container_.SetThrow(callerThrows); // members read as the caller's stream did
        ok = true;
        for (std::uint32_t i = 0; i < count && ok; ++i) {
            const std::uint32_t length = ReadU32(source);
            if (length > kMaxNameLength)
                throw DExceptFile();
            char name[kPathSize];
            if (source.Read(length, name) != static_cast<std::int64_t>(length))
                throw DExceptFile();
            name[length] = '\0';
            _LowerName(name);
            const std::int64_t offset = ReadU32(source);
            const std::int64_t size = ReadU32(source);
            // Both fields are 64-bit here, so their sum cannot wrap.
            if (offset + size > total) {
                ok = false;
                break;
            }
            DData member;
            if (!member.OpenWindow(container_, offset, size)) {
                ok = false;
                break;
            }
            member.SetName((std::string(containerName) + " | " + name).c_str());
            // A duplicate name fails _AddEntry and so refuses the whole container.
            ok = _AddEntry(name, member);
        }
    } catch (const DExceptFile&) {
        ok = false;
    }
    source.SetThrow(callerThrows);
    if (!ok) {
        Close();
        return false;
    }
    return true;
}

bool DMFile::OpenPath(const char* path)
{
    DData file;
    if (!file.Open(path, DData::kRead))
        return false;
    return Open(file);
}

bool DMFile::_AddEntry(const char* name, DData& member)
{
    DSectionLock hold(lock_);
    if (!open_ || _Find(name))
        return false;
    rcptr<DMFileINFO> entry;
    entry.Create();
    DStrCopy(entry->name, name);
    _LowerName(entry->name);
    entry->nameLength = static_cast<std::uint32_t>(std::strlen(entry->name));
    entry->bucket = BucketOf(entry->name, entry->nameLength);
    if (!entry->window.OpenWindow(member, 0, -1))
        return false;
    entries_.AddTail(entry);
    // Appended at the chain's end; entries_ keeps the entry alive, and the bucket only points to
    // it.
    DMFileINFO** link = &buckets_[entry->bucket];
    while (*link)
        link = &(*link)->nextInBucket;
    *link = entry.Get();
    return true;
}

DMFile::DMFileINFO* DMFile::_Find(const char* name)
{
    // _AddEntry and OpenData call this with lock_ already held, so the same thread takes it twice.
    DSectionLock hold(lock_);
    if (!open_ || !name)
        return nullptr;
    char lowered[kPathSize];
    DStrCopy(lowered, name);
    _LowerName(lowered);
    const std::size_t length = std::strlen(lowered);
    for (DMFileINFO* entry = buckets_[BucketOf(lowered, length)]; entry; entry = entry->nextInBucket) {
        if (entry->nameLength == length && std::memcmp(entry->name, lowered, length) == 0)
            return entry;
    }
    return nullptr;
}

bool DMFile::_OpenEntry(DData& out, DMFileINFO* entry)
{
    // A null entry, as _Find gives for an unknown name, yields false.
    return entry && out.OpenWindow(entry->window, 0, -1);
}

bool DMFile::OpenData(DData& out, const char* name)
{
    DSectionLock hold(lock_);
    return _OpenEntry(out, _Find(name));
}

std::vector<std::pair<std::string, std::int64_t>> DMFile::ListEntries()
{
    DSectionLock hold(lock_);
    std::vector<std::pair<std::string, std::int64_t>> list;
    if (!open_)
        return list;
    for (auto position = entries_.GetHeadPosition(); !(position == entries_.GetEndPosition());
         position = entries_.GetNextPosition(position)) {
        rcptr<DMFileINFO> entry = entries_.GetAt(position);
        list.emplace_back(entry->name, entry->window.GetSize());
    }
    return list;
}

} // namespace dbtl
