#pragma once

#include "base/dbtl/ddata_override.h"
#include "base/dbtl/dpath.h"
#include "base/dbtl/dsection.h"
#include "base/dbtl/rcptr.h"

#include <cstdint>

namespace dbtl {

// The library's byte stream over a disk file, a memory block or a back-end
// object, optionally seen through a window (an offset and a length) so that a
// range of another stream reads like a file of its own. Failures give -1 or
// false and, with the throw flag set, also throw DExceptFile.
//
// A stream and all windows made from it share one lock, under which every
// positioning and transfer happens, so windows on one file may be read from
// different threads. Opening and closing windows (which copies counted
// holders) stays with the thread that owns the source stream.
class DData {
public:
    // Open modes.
    static constexpr unsigned kRead = 1;
    static constexpr unsigned kWrite = 2;
    // Dispositions: neither bit opens an existing file; kOpenAlways creates
    // it when missing; kCreateNew fails when it exists; both truncate or
    // create.
    static constexpr unsigned kOpenAlways = 4;
    static constexpr unsigned kCreateNew = 8;
    static constexpr unsigned kCreateAlways = kOpenAlways | kCreateNew;

    // Seek origins.
    static constexpr int kBegin = 1;
    static constexpr int kCurrent = 2;
    static constexpr int kEnd = 4;

    DData() = default;
    DData(const DData&) = delete;
    DData& operator=(const DData&) = delete;
    ~DData();

    // Refused while a back end is set.
    bool Open(const char* path, unsigned mode);
    bool OpenOverride(const char* name, const rcptr<DDataOverride>& backend);
    bool OpenMemory(const char* name, const rcptr<unsigned char>& block, std::int64_t size, unsigned access);
    // A window of `size` bytes (-1: to the end) at `offset` of the source
    // (negative: the source's position). Refused when this stream is open or
    // the window would start outside the source's window.
    bool OpenWindow(DData& source, std::int64_t offset, std::int64_t size);
    bool Duplicate(DData& source);
    // False when nothing was open.
    bool Close();

    std::int64_t Read(std::int64_t n, void* buffer);
    // A Read that also gives the position the bytes came from (as Tell would
    // have given it just before), both under one hold of the lock: codecs
    // keyed on the position read many small fields this way.
    std::int64_t Read(std::int64_t n, void* buffer, std::int64_t& start);
    std::int64_t Write(std::int64_t n, const void* buffer);
    bool Seek(std::int64_t distance, int origin);
    std::int64_t Tell();
    std::int64_t GetSize();
    // GetSize and Tell under one hold of the lock, for the checks of a count
    // against the bytes left.
    std::int64_t GetSizeAndPosition(std::int64_t& position);
    bool Flush();

    bool SetThrow(bool enabled);
    bool GetThrow();
    void SetName(const char* name);
    const char* GetName() const { return name_; }
    bool IsOpen() const;

private:
    struct FileHandle {
        explicit FileHandle(int descriptor) : fd(descriptor) {}
        ~FileHandle();
        FileHandle(const FileHandle&) = delete;
        FileHandle& operator=(const FileHandle&) = delete;
        int fd;
    };

    void _ThrowIfEnabled();
    void _CreateLock();
    bool SeekLocked(std::int64_t distance, int origin);
    std::int64_t ReadLocked(std::int64_t n, void* buffer);
    std::int64_t SizeLocked();
    bool MoveTo(std::int64_t target);
    std::int64_t BackEndSize();
    bool PlaceBackEnd();
    // A transfer of n bytes cut to what the window has left; -1 when the
    // position is at or past the window's end.
    std::int64_t WindowedCount(std::int64_t n) const;

    std::int64_t position_ = 0;
    std::int64_t base_ = 0;
    std::int64_t limit_ = -1;
    bool throw_ = false;
    char name_[kPathSize] = {};
    rcptr<FileHandle> file_;
    rcptr<unsigned char> memory_;
    unsigned memoryAccess_ = 0;
    std::int64_t memorySize_ = 0;
    rcptr<DDataOverride> backend_;
    rcptr<DSection> lock_;
};

} // namespace dbtl
