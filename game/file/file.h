#pragma once

#include "base/kov/kovresult.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct KOVRA_FILE;

// The game's own small binary files (the version file, the parameter file,
// replays) through one handle of the framework's virtual file layer. Numbers
// are big-endian, floats travel as the bits of their 32-bit form and strings
// as UTF-16 code units. Every failure is a fatal report tagged with the
// operation's name ("File::readU32" ...), naming the file by its path on
// disk and, where the file layer tells it, why (a full disk, the file-size
// limit), so the operations never return an error. A replacement whose
// every temporary name is taken has one report, whether that shows at its
// making or at its placing.
class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Closes an open handle without reporting: a file abandoned on an error
    // path has already failed its caller.
    ~File();

    // Closes an open handle, then opens `name` with the file layer's mode
    // and flags (kovFileOpen).
    void create(int32_t mode, const char16_t* name, uint32_t flags);
    // Closes an open handle, then opens a new file for writing that closeAs
    // puts in the place of `name`: one without a name
    // (kovFileCreateUnnamed) or, where the file system has none, one under
    // a temporary name of its own beside it (kovFileCreateTemporary).
    // Until then `name` is untouched, and a close without closeAs leaves
    // nothing behind.
    void createReplacement(const char16_t* name);

    uint32_t readU32();
    int32_t readI32();
    uint64_t readU64();
    float readF32();
    // n code units into `text` (no terminator is added).
    void readString(size_t n, char16_t* text);

    void writeU32(uint32_t value);
    void writeI32(int32_t value);
    void writeU64(uint64_t value);
    void writeF32(float value);
    void writeString(const char16_t* text, size_t n);

    // Bytes between the position and the end; readers check counts against
    // it before they allocate.
    uint64_t remainingBytes();
    // The position from the file's start, and moving it there (within the
    // file); readers that come back to a part of the file keep where it is.
    uint64_t position();
    void seek(uint64_t position);

    // Writes what is pending and closes; nothing when no handle is open. A
    // final write that fails is reported like every other write.
    void close();
    // Gives the file opened by createReplacement its name, replacing a file
    // of that name, and closes it; false, with the file still open and
    // unplaced, when it cannot be placed (the caller reports it as its own
    // failure).
    bool closeAs(const char16_t* name);

    bool isOpen() const { return handle_ != nullptr; }

    // The fatal report of the operation `tag` failing on this file, naming
    // it, and why where the failure of the last operation says; for callers
    // whose own checks of the file fail (after closeAs, with its reason).
    // Every temporary name taken is the one report of that, whatever `tag`.
    [[noreturn]] void fail(const char* tag) const;

private:
    // The fatal report of a file that cannot be opened or made, for reading
    // or for writing.
    [[noreturn]] void failToOpen(bool writing) const;
    // The fatal report of a replacement whose every temporary name is taken.
    [[noreturn]] void failNamesTaken() const;
    KOVRA_FILE* openHandle(const char* tag);
    void check(KOVRA_RESULT result, const char* tag);

    KOVRA_FILE* handle_ = nullptr;
    std::u16string name_; // the virtual name last opened, for the error reports
    // The file layer's result of the last operation that failed on it
    // (KOV_OK while none has), for the reason the reports give.
    KOVRA_RESULT failure_ = KOV_OK;
};
