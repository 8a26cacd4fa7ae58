// Virtual file layer: handles on disk files and archive entries (open, buffered read, write, seek), files made to
// take another's place, remove.

#include "base/kov/kovfileimpl.h"

#include "base/kov/kovmodule.h"
#include "base/kov/kovpath.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovtempfile.h"
#include "base/kov/kovutf8.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Open records keyed by their exact operating-system path.
std::unordered_map<std::string, std::unique_ptr<KovFileRecord>> records;

// Access is 2 for a record opened for writing and 1 for reading. A written record refuses every
// other open, so reads and writes never share one record.
bool isWritable(const KOVRA_FILE* file)
{
    return file->record->access == 2;
}

// On a writable handle, position is the disk offset where the buffer starts, and buffered is the
// count of bytes waiting there. The buffer is emptied even when the write fails, and position
// moves only past the bytes that reached the disk.
KOVRA_RESULT flushBuffer(KOVRA_FILE* file)
{
    if (!isWritable(file))
        return KOV_E_NOT_WRITABLE;
    if (file->buffered == 0)
        return KOV_OK;
    const uint64_t offset = file->base + file->position;
    // The bytes are scrambled in place by their absolute offset. This is safe because the buffer
    // is cleared afterwards and never read back.
    if (file->flags & KOV_HANDLE_SCRAMBLED)
        _kovFileScramble(file->buffer, file->buffered, offset);
    size_t done = 0;
    KOVRA_RESULT result = KOV_OK;
    while (done < file->buffered) {
        const ssize_t n = pwrite(file->record->fd, file->buffer + done, file->buffered - done,
            static_cast<off_t>(offset + done));
        // An interrupted write is retried, and a partial write continues from where it stopped.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that moves no bytes would otherwise loop forever, so it is reported as a
            // short write.
            result = n == 0 ? KOV_E_SHORT_WRITE : kovWriteFailure(errno, KOV_E_IO);
            break;
        }
        done += static_cast<size_t>(n);
    }
    file->position += done;
    file->buffered = 0;
    return result;
}

// Reads up to n bytes at file offset `offset`; the count, or -1.
ssize_t readAt(int fd, uint8_t* to, size_t n, uint64_t offset)
{
    size_t done = 0;
    // The loop retries on interruption and stops only at end of file, so a count below n means the
    // file ended.
    while (done < n) {
        const ssize_t got = pread(fd, to + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

uint64_t diskLength(int fd)
{
    // A failing fstat gives length 0.
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

KOVRA_FILE* newHandle(KovFileRecord* record, uint32_t handleFlags, uint64_t base, uint64_t size, const char16_t* path)
{
    // The handle joins its record's list. kovFileClose closes the descriptor only when that list
    // becomes empty.
    auto* file = new KOVRA_FILE;
    file->flags = handleFlags;
    file->record = record;
    file->base = base;
    file->size = size;
    file->virtualPath = path;
    record->handles.push_back(file);
    // The mark test runs only for read-only text handles with at least three bytes. It reads at
    // base, so an archive window tests its entry's own first bytes. Those bytes are stored
    // scrambled and are unscrambled here by the same offset.
    if (record->access == 1 && (handleFlags & KOV_HANDLE_TEXT) && size >= 3) {
        uint8_t mark[3];
        if (readAt(record->fd, mark, 3, base) == 3) {
            if (handleFlags & KOV_HANDLE_SCRAMBLED)
                _kovFileScramble(mark, 3, base);
            // These three bytes are the UTF-8 byte-order mark.
            if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
                file->flags |= KOV_HANDLE_BOM;
        }
    }
    return file;
}

KOVRA_FILE* openOnDisk(int32_t mode, const char16_t* path, uint32_t flags)
{
    const bool writing = mode == KOV_FILE_WRITE || mode == KOV_FILE_WRITE_ALT;
    const std::string wanted = _kovPathToOsUtf8(_kovPathResolve(nullptr, path));
    // The last part may be missing only when creating for writing.
    const std::string osPath = _kovPathFindOnDisk(wanted, writing && (flags & KOV_FILE_CREATE));
    if (osPath.empty())
        return nullptr;
    uint32_t handleFlags = 0;
    if (flags & KOV_FILE_TEXT)
        handleFlags |= KOV_HANDLE_TEXT;
    if (flags & KOV_FILE_SCRAMBLED)
        handleFlags |= KOV_HANDLE_SCRAMBLED;

    // A path already open shares its record: each read adds a handle with its own position and a
    // size re-read from disk. Any open of a file being written, and any write to a file open at
    // all, is refused.
    if (auto found = records.find(osPath); found != records.end()) {
        KovFileRecord* record = found->second.get();
        if (record->access == 2 || writing)
            return nullptr;
        return newHandle(record, handleFlags, 0, diskLength(record->fd), path);
    }

    // Regular files, and for writing character devices (a sink such as
    // /dev/null): a directory would open but not read, and the open of a
    // pipe waits for its other end, so it is made without waiting and the
    // file's kind checked on what was opened. Truncation waits for the
    // check, so that nothing named by mistake is emptied.
    const int access = writing ? (O_WRONLY | ((flags & KOV_FILE_CREATE) ? O_CREAT : 0)) : O_RDONLY;
    const int fd = open(osPath.c_str(), access | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Clearing the status flags drops O_NONBLOCK, so later reads and writes wait as usual.
    if (!(regular || (writing && S_ISCHR(st.st_mode))) || fcntl(fd, F_SETFL, 0) != 0
        || (writing && regular && (flags & KOV_FILE_CREATE) && ftruncate(fd, 0) != 0)) {
        close(fd);
        return nullptr;
    }
    // A writable handle's size field goes unused: kovFileGetSize and kovFileSeek read the disk
    // length instead.
    if (writing)
        st.st_size = 0;
    auto record = std::make_unique<KovFileRecord>();
    record->fd = fd;
    record->access = writing ? 2 : 1;
    record->osPath = osPath;
    KovFileRecord* raw = record.get();
    records.emplace(osPath, std::move(record));
    return newHandle(raw, handleFlags, 0, static_cast<uint64_t>(st.st_size), path);
}

} // namespace

std::recursive_mutex& _kovFileMutex()
{
    // The mutex is recursive because _kovFileTerm calls kovFileClose while holding it, and
    // kovFileLock lets a caller hold it across several calls.
    static std::recursive_mutex mutex;
    return mutex;
}

void kovFileLock()
{
    _kovFileMutex().lock();
}

void kovFileUnlock()
{
    _kovFileMutex().unlock();
}

void _kovFileScramble(uint8_t* bytes, size_t n, uint64_t offset)
{
    // The key is the low byte of the absolute offset and rises by one per byte, wrapping at 256.
    // At offset 0x1FE the keys are 0xFE, 0xFF, 0x00 and so on. Any slice can therefore be
    // scrambled or unscrambled alone, and applying the scramble twice restores the bytes.
    auto key = static_cast<uint8_t>(offset);
    for (size_t i = 0; i < n; ++i)
        bytes[i] ^= key++;
}

KOVRA_FILE* _kovFileOpenWindow(KOVRA_FILE* owner, uint64_t offset, uint64_t size, uint32_t handleFlags,
    const char16_t* path)
{
    // The offset is relative to the owner's base, so windows nest. The window shares the owner's
    // record and descriptor.
    return newHandle(owner->record, handleFlags, owner->base + offset, size, path);
}

namespace {

// The on-disk spelling of a virtual path, empty when there is none; with
// `mayBeMissing` the last component need not exist yet.
std::string diskPathOf(const char16_t* path, bool mayBeMissing)
{
    if (!path || !path[0])
        return {};
    return _kovPathFindOnDisk(_kovPathToOsUtf8(_kovPathResolve(nullptr, path)), mayBeMissing);
}

bool isRegularFile(const std::string& osPath)
{
    struct stat st;
    return !osPath.empty() && stat(osPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isOtherThanRegularFile(const std::string& osPath)
{
    struct stat st;
    return !osPath.empty() && stat(osPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

KOVRA_RESULT kovFileExists(const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    const size_t length = std::char_traits<char16_t>::length(path);
    // A path ending in '/' names a folder and is never a file. Archive entries are checked before
    // the disk.
    if (length == 0 || path[length - 1] == u'/')
        return KOV_E_NOT_FOUND;
    KOVRA_FILE* archive;
    uint64_t offset, size;
    if (_kovArchiveFind(path, &archive, &offset, &size))
        return KOV_OK;
    return isRegularFile(diskPathOf(path, false)) ? KOV_OK : KOV_E_NOT_FOUND;
}

bool kovFileIsNotRegular(const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    return isOtherThanRegularFile(diskPathOf(path, false));
}

bool kovFileNameFits(const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    const std::string osPath = diskPathOf(path, true);
    // With no disk spelling found, the name is not refused here.
    return osPath.empty() || kovTempFileNameFits(osPath);
}

KOVRA_RESULT kovFileRemove(const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    const std::string target = diskPathOf(path, false);
    // Only regular files are removed, and never while any handle holds the file open.
    if (!isRegularFile(target))
        return KOV_E_NOT_FOUND;
    if (records.contains(target))
        return KOV_E_NOT_WRITABLE;
    return std::remove(target.c_str()) == 0 ? KOV_OK : KOV_E_NOT_WRITABLE;
}

namespace {

// A record for a file made by this layer that is to take the place of
// another: keyed by `key`, which no other open may share.
KOVRA_FILE* newReplacement(int fd, const std::string& key, const std::string& temporary, const char16_t* path)
{
    // A replacement is always writable and starts with size 0 and no text or scramble flags.
    auto record = std::make_unique<KovFileRecord>();
    record->fd = fd;
    record->access = 2;
    record->osPath = key;
    record->temporary = temporary;
    KovFileRecord* raw = record.get();
    records.emplace(key, std::move(record));
    return newHandle(raw, 0, 0, 0, path);
}

bool isUnnamed(const KovFileRecord* record)
{
    // Only kovFileCreateUnnamed makes keys that start with a line feed.
    return !record->osPath.empty() && record->osPath[0] == '\n';
}

// Gives a file without a name the name `target`. A name can only be linked
// where none is: over an earlier file the file first takes a temporary name
// of its own, which the rename then takes away. 1, KOV_E_NAMES_TAKEN or
// KOV_E_NOT_WRITABLE.
KOVRA_RESULT nameUnnamed(int fd, const std::string& target)
{
    // A link to the open unnamed file through kovTempFileSelf's path gives it the name. Any
    // failure other than an existing name ends the attempt.
    if (linkat(AT_FDCWD, kovTempFileSelf(fd).c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return KOV_OK;
    std::string second;
    if (errno != EEXIST)
        return KOV_E_NOT_WRITABLE;
    if (const KovTempFile named = kovTempFileLink(fd, target, second); named != KovTempFile::Made)
        return kovTempFileFailure(named);
    if (kovTempFileRename(fd, second, target))
        return KOV_OK;
    kovTempFileDiscard(fd, second);
    return KOV_E_NOT_WRITABLE;
}

// The disk path a replacement of `path` is made for; empty when there is
// none or its last part is longer than the folder's file system holds, so
// that the file is refused before anything is written rather than at its
// placing.
std::string replacementTarget(const char16_t* path)
{
    const std::string target = diskPathOf(path, true);
    return !target.empty() && kovTempFileNameFits(target) ? target : std::string();
}

} // namespace

KOVRA_FILE* kovFileCreateUnnamed(const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    const std::string osPath = replacementTarget(path);
    const size_t slash = osPath.rfind('/');
    if (osPath.empty() || slash == std::string::npos)
        return nullptr;
    // A file directly under the root has its folder at slash 0, which becomes "/".
    const std::string directory = slash == 0 ? "/" : osPath.substr(0, slash);
    // O_TMPFILE makes a file with no name in that folder. The file stays unreachable until
    // nameUnnamed links it.
    const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // The placing may go through a temporary name: those that killed saves
    // left are cleared first, as a named temporary's making does.
    kovTempFileSweep(osPath);
    // Keyed by a text no disk path has: the record blocks no named file.
    return newReplacement(fd, "\n" + std::to_string(fd) + " unnamed in " + directory, {}, path);
}

KOVRA_FILE* kovFileCreateTemporary(const char16_t* path, KOVRA_RESULT* failure)
{
    std::lock_guard hold(_kovFileMutex());
    // The failure is preset, so every early return below reports a result.
    if (failure)
        *failure = KOV_E_NOT_WRITABLE;
    const std::string target = replacementTarget(path);
    if (target.empty())
        return nullptr;
    std::string temporary;
    int fd = -1;
    if (const KovTempFile made = kovTempFileCreate(target, fd, temporary); made != KovTempFile::Made) {
        if (failure)
            *failure = kovTempFileFailure(made);
        return nullptr;
    }
    if (failure)
        *failure = KOV_OK;
    // The record is keyed by the temporary name and also keeps that name as its temporary.
    // kovFileClose hands it to kovTempFileDiscard if it was never placed.
    return newReplacement(fd, temporary, temporary, path);
}

KOVRA_RESULT kovFilePlaceReplacement(KOVRA_FILE* file, const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    KovFileRecord* record = file->record;
    if (!isUnnamed(record) && record->temporary.empty())
        return KOV_E_NOT_WRITABLE;
    // Flush and fsync come first, so the data is on disk before any name points at it.
    if (const KOVRA_RESULT flushed = flushBuffer(file); flushed != KOV_OK)
        return flushed;
    if (fsync(record->fd) != 0)
        return kovWriteFailure(errno, KOV_E_SHORT_WRITE);
    const std::string target = diskPathOf(path, true);
    // Placement is refused over a target that some record holds open.
    if (target.empty() || records.contains(target) || !kovTempFileReadyFor(record->fd, target))
        return KOV_E_NOT_WRITABLE;
    const KOVRA_RESULT placed = isUnnamed(record)
        ? nameUnnamed(record->fd, target)
        : (kovTempFileRename(record->fd, record->temporary, target) ? KOV_OK : KOV_E_NOT_WRITABLE);
    if (placed != KOV_OK)
        return placed;
    // The node is re-keyed by extraction, so the record, and every handle pointing at it, stays
    // where it is. The cleared temporary tells close that nothing is left to discard.
    auto node = records.extract(record->osPath);
    record->osPath = target;
    record->temporary.clear();
    node.key() = target;
    records.insert(std::move(node));
    return KOV_OK;
}

std::u16string kovFileDiskPath(const char16_t* path)
{
    std::lock_guard hold(_kovFileMutex());
    if (!path || !path[0])
        return {};
    const std::string onDisk = diskPathOf(path, true);
    // A path with no disk spelling falls back to its plain resolved form.
    return kovUtf8ToUtf16(onDisk.empty() ? _kovPathToOsUtf8(_kovPathResolve(nullptr, path)) : onDisk);
}

KOVRA_FILE* kovFileOpen(int32_t mode, const char16_t* path, uint32_t flags)
{
    if (mode < KOV_FILE_READ || mode > KOV_FILE_WRITE_ALT || !path || !path[0])
        return nullptr;
    std::lock_guard hold(_kovFileMutex());
    if (mode == KOV_FILE_READ) {
        KOVRA_FILE* archive;
        uint64_t offset, size;
        // Archives are searched only for reads, and an archive entry wins over a disk file of the
        // same name.
        if (_kovArchiveFind(path, &archive, &offset, &size)) {
            // The OR always sets the scramble bit, so every archive entry is read unscrambled
            // through its offset.
            uint32_t handleFlags = (archive->flags & KOV_HANDLE_SCRAMBLED) | KOV_HANDLE_SCRAMBLED;
            if (flags & KOV_FILE_TEXT)
                handleFlags |= KOV_HANDLE_TEXT;
            return _kovFileOpenWindow(archive, offset, size, handleFlags, path);
        }
    }
    return openOnDisk(mode, path, flags);
}

KOVRA_RESULT kovFileClose(KOVRA_FILE* file)
{
    if (!file)
        return KOV_E_IO;
    std::lock_guard hold(_kovFileMutex());
    // Buffered bytes are written before the handle goes.
    KOVRA_RESULT result = isWritable(file) ? flushBuffer(file) : KOV_OK;
    KovFileRecord* record = file->record;
    std::erase(record->handles, file);
    delete file;
    // The last handle closes the descriptor and drops the record. A close error counts only for
    // written files and only when the flush succeeded.
    if (record->handles.empty()) {
        kovTempFileDiscard(record->fd, record->temporary);
        if (close(record->fd) != 0 && result == KOV_OK && record->access == 2)
            result = kovWriteFailure(errno, KOV_E_IO);
        records.erase(record->osPath);
    }
    return result;
}

KOVRA_RESULT kovFileFlush(KOVRA_FILE* file)
{
    std::lock_guard hold(_kovFileMutex());
    const KOVRA_RESULT result = flushBuffer(file);
    if (result != KOV_OK)
        return result;
    // Unlike kovFileWriteThrough, this also waits until the disk has the data.
    return fsync(file->record->fd) == 0 ? KOV_OK : kovWriteFailure(errno, KOV_E_SHORT_WRITE);
}

KOVRA_RESULT kovFileWriteThrough(KOVRA_FILE* file)
{
    std::lock_guard hold(_kovFileMutex());
    return flushBuffer(file);
}

KOVRA_RESULT kovFileTruncate(KOVRA_FILE* file)
{
    std::lock_guard hold(_kovFileMutex());
    const KOVRA_RESULT result = flushBuffer(file);
    if (result != KOV_OK)
        return result;
    // The file is cut at the logical position, counted from the handle's base.
    return ftruncate(file->record->fd, static_cast<off_t>(file->base + file->position)) == 0 ? KOV_OK : KOV_E_IO;
}

KOVRA_RESULT kovFileGetSize(uint64_t* size, KOVRA_FILE* file)
{
    std::lock_guard hold(_kovFileMutex());
    if (isWritable(file))
        *size = std::max(diskLength(file->record->fd), file->position + file->buffered);
    else
        *size = file->size;
    return KOV_OK;
}

KOVRA_RESULT kovFileTell(uint64_t* position, KOVRA_FILE* file)
{
    std::lock_guard hold(_kovFileMutex());
    *position = file->position + (isWritable(file) ? file->buffered : 0);
    return KOV_OK;
}

KOVRA_RESULT kovFileSeek(int32_t whence, KOVRA_FILE* file, int64_t offset)
{
    std::lock_guard hold(_kovFileMutex());
    uint64_t limit;
    if (isWritable(file)) {
        // A writable handle flushes first, so the limit includes what was buffered.
        const KOVRA_RESULT flushed = flushBuffer(file);
        if (flushed != KOV_OK)
            return flushed;
        limit = diskLength(file->record->fd);
    } else {
        limit = file->size;
    }
    // Whence 0 counts from the start, 1 from the position, and 2 from the limit.
    const uint64_t from = whence == 0 ? 0 : whence == 1 ? file->position : limit;
    const uint64_t target = from + static_cast<uint64_t>(offset);
    // The sign test catches wraparound: offset -30 from position 100 gives 70, which is below from
    // and so valid. A negative offset that wraps past zero ends above from and is rejected. An
    // invalid seek also rewinds the handle to 0.
    const bool valid = (whence >= 0 && whence <= 2) && (offset >= 0 ? target >= from : target < from) && target <= limit;
    if (!valid) {
        file->position = 0;
        file->buffered = 0;
        file->bufferOffset = 0;
        return KOV_E_IO;
    }
    // On reads the buffer holds the bytes from position onward. At position 100 with 50 buffered,
    // a seek to 120 skips 20 of them and keeps 30.
    if (!isWritable(file) && target >= file->position && target - file->position <= file->buffered) {
        const auto skip = static_cast<uint32_t>(target - file->position);
        file->bufferOffset += skip;
        file->buffered -= skip;
    } else {
        file->buffered = 0;
        file->bufferOffset = 0;
    }
    file->position = target;
    return KOV_OK;
}

KOVRA_RESULT kovFileRead(size_t n, void* destination, KOVRA_FILE* file, size_t* count)
{
    *count = 0;
    if (isWritable(file))
        return KOV_E_NOT_WRITABLE;
    auto* to = static_cast<uint8_t*>(destination);
    // The request is clamped to what is left: at position 10 of 15 bytes, a request for 100 reads
    // 5. The inner min guards a position past the size.
    n = static_cast<size_t>(std::min<uint64_t>(n, file->size - std::min(file->position, file->size)));
    size_t done = std::min<size_t>(n, file->buffered);
    if (done > 0)
        std::memcpy(to, file->buffer + file->bufferOffset, done);
    file->bufferOffset += static_cast<uint32_t>(done);
    file->buffered -= static_cast<uint32_t>(done);
    file->position += done;
    const size_t rest = n - done;
    if (rest > 0) {
        const uint64_t offset = file->base + file->position;
        const bool scrambled = file->flags & KOV_HANDLE_SCRAMBLED;
        // A small remainder refills the whole buffer, up to what the file has left. A large one is
        // read straight into the destination and bypasses the buffer.
        if (rest < KOV_FILE_BUFFER) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(KOV_FILE_BUFFER, file->size - file->position));
            const ssize_t got = readAt(file->record->fd, file->buffer, want, offset);
            if (got < 0) {
                *count = done;
                return KOV_E_IO;
            }
            if (scrambled)
                _kovFileScramble(file->buffer, static_cast<size_t>(got), offset);
            const size_t take = std::min(rest, static_cast<size_t>(got));
            std::memcpy(to + done, file->buffer, take);
            file->bufferOffset = static_cast<uint32_t>(take);
            file->buffered = static_cast<uint32_t>(static_cast<size_t>(got) - take);
            file->position += take;
            done += take;
        } else {
            const ssize_t got = readAt(file->record->fd, to + done, rest, offset);
            if (got < 0) {
                *count = done;
                return KOV_E_IO;
            }
            if (scrambled)
                _kovFileScramble(to + done, static_cast<size_t>(got), offset);
            file->position += static_cast<uint64_t>(got);
            done += static_cast<size_t>(got);
        }
    }
    *count = done;
    return KOV_OK;
}

void _kovFileUnread(KOVRA_FILE* file, size_t n)
{
    // Bytes still before bufferOffset are exposed again. Otherwise the buffer is dropped and the
    // next read goes to disk. n must not exceed the position.
    if (file->bufferOffset >= n) {
        file->bufferOffset -= static_cast<uint32_t>(n);
        file->buffered += static_cast<uint32_t>(n);
    } else {
        file->bufferOffset = 0;
        file->buffered = 0;
    }
    file->position -= n;
}

KOVRA_RESULT kovFileWrite(const void* source, KOVRA_FILE* file, size_t n, size_t* count)
{
    *count = 0;
    if (!isWritable(file))
        return KOV_E_NOT_WRITABLE;
    const auto* from = static_cast<const uint8_t*>(source);
    while (*count < n) {
        // Chunks fill the buffer, and each full buffer is flushed at once. A final partial chunk
        // waits for a flush, seek or close. count covers bytes taken into the buffer even when a
        // flush then fails.
        const size_t take = std::min(n - *count, KOV_FILE_BUFFER - file->buffered);
        if (take > 0)
            std::memcpy(file->buffer + file->buffered, from + *count, take);
        file->buffered += static_cast<uint32_t>(take);
        *count += take;
        if (file->buffered == KOV_FILE_BUFFER) {
            const KOVRA_RESULT result = flushBuffer(file);
            if (result != KOV_OK)
                return result;
        }
    }
    return KOV_OK;
}

const char16_t* kovFileGetPath(const KOVRA_FILE* file)
{
    // The text belongs to the handle and lasts until kovFileClose.
    return file->virtualPath.c_str();
}

void _kovFileInit()
{
    std::lock_guard hold(_kovFileMutex());
    // Beyond the process's file-size limit a write then fails (EFBIG) like
    // any other, and the save it belongs to fails and cleans up, where the
    // signal would end the program in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    kovFileSetAppDir(nullptr);
    const std::u16string module = kovUtf8ToUtf16(kovModuleDirectory());
    // An empty module directory is reported as an error, but start-up goes on.
    if (module.empty())
        kovReportText(KOV_REPORT_ERROR, u"Error: Can't initialized.");
}

void _kovFileTerm()
{
    std::lock_guard hold(_kovFileMutex());
    // Archives are unmounted before the open files are closed.
    _kovArchiveUnmountAll();
    // Handles are collected first, because kovFileClose erases records from the map being walked.
    std::vector<KOVRA_FILE*> open;
    for (auto& [path, record] : records)
        open.insert(open.end(), record->handles.begin(), record->handles.end());
    for (KOVRA_FILE* file : open)
        kovFileClose(file);
    kovFileSetAppDir(nullptr);
}
