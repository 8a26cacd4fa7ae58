#pragma once

#include "base/kov/kovresult.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The virtual file layer: every file of the game (data, settings, saves,
// logs) through virtual paths (kovpath.h), with mounted "AAFC" resource
// archives searched before the disk. Each handle reads and writes through
// its own 1024-byte buffer. One lock guards the layer; every operation takes
// it itself except kovFileRead and kovFileWrite, around which the caller
// holds kovFileLock.
struct KOVRA_FILE;

// kovFileOpen modes. Writing always goes to disk, never to an archive; with
// KOV_FILE_CREATE the file is created or emptied, without it it must exist.
enum : int32_t {
    KOV_FILE_READ = 0,      // read, mounted archives first
    KOV_FILE_READ_DISK = 1, // read from disk only
    KOV_FILE_WRITE = 2,     // write, as the framework's own files do
    // Write, as the game's typed files (File::create) ask for it. The file
    // layer opens it exactly as KOV_FILE_WRITE; the value exists because
    // those callers pass it.
    KOV_FILE_WRITE_ALT = 3,
};

// kovFileOpen flags.
enum : uint32_t {
    KOV_FILE_CREATE = 1,    // writing: create or truncate (else the file must exist)
    KOV_FILE_TEXT = 2,      // look for a UTF-8 byte-order mark on open
    KOV_FILE_SCRAMBLED = 4, // every byte XORed with the low byte of its file offset
};

inline constexpr size_t KOV_FILE_BUFFER = 1024;
inline constexpr size_t KOV_FILE_LINE = 1024; // units of a kovFileReadLine output

void kovFileLock();
void kovFileUnlock();

class KovFileLockGuard {
public:
    KovFileLockGuard() { kovFileLock(); }
    ~KovFileLockGuard() { kovFileUnlock(); }
    KovFileLockGuard(const KovFileLockGuard&) = delete;
    KovFileLockGuard& operator=(const KovFileLockGuard&) = delete;
};

// Mounts an archive in front of those mounted before. 1, KOV_E_NOT_FOUND
// (cannot open) or KOV_E_IO (not a well-formed archive; nothing is mounted).
KOVRA_RESULT kovArchiveMount(const char16_t* path);

// One index entry of an archive: its name as stored (letter case kept),
// where its data starts in the archive and how long it is.
struct KOVRA_ARCHIVE_ENTRY {
    std::u16string name;
    uint64_t offset;
    uint64_t size;
};

// Reads an archive's index without mounting it (tools list and check
// archives with it). Same results as kovArchiveMount.
KOVRA_RESULT kovArchiveReadIndex(const char16_t* path, std::vector<KOVRA_ARCHIVE_ENTRY>* entries);

// 1 when a mounted archive holds the name or a regular file is on disk,
// else KOV_E_NOT_FOUND. A path ending in '/' is never found.
KOVRA_RESULT kovFileExists(const char16_t* path);

// Whether the disk holds something at the path that is not a regular file
// (a folder, a pipe, a socket, a device; symbolic links followed): reading
// it as a file would fail or wait, and writing a file in its place would
// lose it. False when nothing is there or a regular file is.
bool kovFileIsNotRegular(const char16_t* path);

// Whether the last part of the path is a name its folder's file system can
// hold (NAME_MAX): a file of a longer name can be neither opened nor made.
bool kovFileNameFits(const char16_t* path);

// Disk files only. A file that is open cannot be removed; 1,
// KOV_E_NOT_FOUND or KOV_E_NOT_WRITABLE.
KOVRA_RESULT kovFileRemove(const char16_t* path);

// Null when the file cannot be opened. A file open for writing cannot be
// opened again; a file open for reading cannot be opened for writing.
// Archive names are matched without regard to case and without resolving
// dot segments; disk names are matched exactly, then without regard to case.
KOVRA_FILE* kovFileOpen(int32_t mode, const char16_t* path, uint32_t flags);
// A disk file for writing that has no name yet, in the directory `path`
// would be created in: a kill or a crash before kovFilePlaceReplacement
// leaves nothing behind. Null when that cannot be made (the file system has
// no unnamed files, the directory is missing, or the last part of `path` is
// longer than its file system holds).
KOVRA_FILE* kovFileCreateUnnamed(const char16_t* path);
// A new disk file for writing beside `path` under a temporary name of its
// own (kovtempfile.h: made new, never through a link or over anything
// else), for file systems without unnamed files. Closed without
// kovFilePlaceReplacement, it is removed. Null when none can be made (as
// kovFileCreateUnnamed, or every name is taken); `failure`, when given,
// then gets KOV_E_NAMES_TAKEN or KOV_E_NOT_WRITABLE (1 when made).
KOVRA_FILE* kovFileCreateTemporary(const char16_t* path, KOVRA_RESULT* failure = nullptr);
// Writes what is pending of a file made by kovFileCreateUnnamed or
// kovFileCreateTemporary and puts it in the place of `path` (the name it
// was made for), replacing a regular file of that name and keeping its
// permissions (a link there is replaced, not followed; a new file gets
// 0666 less the umask, or 0600 where /proc or its "Umask:" line is missing
// and nothing tells the umask); the handle stays open on the now named
// file. Anything else at the name is left as it is and the file stays
// unplaced. 1; the error of the final write (KOV_E_DISK_FULL,
// KOV_E_FILE_TOO_LARGE, KOV_E_SHORT_WRITE or KOV_E_IO); KOV_E_NAMES_TAKEN
// when it had to go through a temporary name and every one was taken; or
// KOV_E_NOT_WRITABLE.
KOVRA_RESULT kovFilePlaceReplacement(KOVRA_FILE* file, const char16_t* path);
// The path on disk that the virtual `path` names, as a user would open it
// (its last part need not exist yet): for messages.
std::u16string kovFileDiskPath(const char16_t* path);
// Writes what is pending and closes; 1, or the error of the final write or
// close. The errors of writes to disk tell a full disk (KOV_E_DISK_FULL)
// and the file-size limit (KOV_E_FILE_TOO_LARGE) from the rest.
KOVRA_RESULT kovFileClose(KOVRA_FILE* file);

// Owns one open handle and closes it on every path out, also when a fatal
// report leaves in the middle of a read. close() hands back the close's own
// result, so a failed final write is not lost.
class KovFileHandle {
public:
    explicit KovFileHandle(KOVRA_FILE* file) : file_(file) {}
    ~KovFileHandle()
    {
        if (file_)
            kovFileClose(file_);
    }
    KovFileHandle(const KovFileHandle&) = delete;
    KovFileHandle& operator=(const KovFileHandle&) = delete;

    KOVRA_FILE* get() const { return file_; }
    KOVRA_RESULT close()
    {
        KOVRA_FILE* file = file_;
        file_ = nullptr;
        return kovFileClose(file);
    }

private:
    KOVRA_FILE* file_;
};

// Writes what is pending and waits for the disk (fsync).
KOVRA_RESULT kovFileFlush(KOVRA_FILE* file);
// Hands what is pending to the operating system without waiting for the
// disk: it survives the end of the process, however that comes.
KOVRA_RESULT kovFileWriteThrough(KOVRA_FILE* file);
// Cuts the file at the current position.
KOVRA_RESULT kovFileTruncate(KOVRA_FILE* file);
KOVRA_RESULT kovFileGetSize(uint64_t* size, KOVRA_FILE* file);
KOVRA_RESULT kovFileTell(uint64_t* position, KOVRA_FILE* file);
// whence 0 begin, 1 current, 2 end. A target outside 0..size resets the
// position to 0 and fails.
KOVRA_RESULT kovFileSeek(int32_t whence, KOVRA_FILE* file, int64_t offset);

// Caller holds kovFileLock. Reaching the end is no error (the count is smaller).
KOVRA_RESULT kovFileRead(size_t n, void* destination, KOVRA_FILE* file, size_t* count);
KOVRA_RESULT kovFileWrite(const void* source, KOVRA_FILE* file, size_t n, size_t* count);

// Big-endian typed values; 1 only when every byte moved, else the write's
// own error or KOV_E_IO.
KOVRA_RESULT kovFileReadU32(KOVRA_FILE* file, uint32_t* value);
KOVRA_RESULT kovFileReadU64(KOVRA_FILE* file, uint64_t* value);
KOVRA_RESULT kovFileReadUtf16(KOVRA_FILE* file, char16_t* text, size_t n);
KOVRA_RESULT kovFileWriteU32(KOVRA_FILE* file, uint32_t value);
KOVRA_RESULT kovFileWriteU64(KOVRA_FILE* file, uint64_t value);
KOVRA_RESULT kovFileWriteF32(KOVRA_FILE* file, float value);
KOVRA_RESULT kovFileWriteUtf16(KOVRA_FILE* file, const char16_t* text, size_t n);

// Reads one UTF-8 line into KOV_FILE_LINE units (terminated; a longer line
// is cut): a byte-order mark at the start is skipped, and CR, LF, CR LF and
// LF CR each end one line. `count` gets the units of the whole line, so a
// count of KOV_FILE_LINE or more tells that the output holds only the first
// KOV_FILE_LINE - 1. 1 (also at the end of the file, with count 0) or
// KOV_E_IO.
KOVRA_RESULT kovFileReadLine(char16_t* output, size_t* count, KOVRA_FILE* file);
// Writes up to n units (or to the terminator) as UTF-8, every line end as
// CR LF; a new file starts with a byte-order mark. `count` gets the units
// consumed (none when the write fails).
KOVRA_RESULT kovFileWriteLine(KOVRA_FILE* file, const char16_t* text, size_t* count, size_t n);
// The bytes kovFileWriteLine writes for `text`, the byte-order mark aside;
// `count` (when given) gets the units consumed.
std::string kovFileLineBytes(const char16_t* text, size_t n, size_t* count = nullptr);

// The virtual path the handle was opened with.
const char16_t* kovFileGetPath(const KOVRA_FILE* file);

void _kovFileInit();
void _kovFileTerm();
