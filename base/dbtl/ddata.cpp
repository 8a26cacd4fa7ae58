/*
 * Implements the stream over three back ends: a file descriptor read and written with pread and
 * pwrite at absolute offsets, a counted memory block, or a DDataOverride object that is sought
 * before every transfer. Each stream keeps its own position relative to base_, and limit_ (-1 for
 * none) bounds a window. The descriptor, block, back end and lock are counted holders that every
 * window made from one source shares. Public calls take the shared lock, do their work in a Locked
 * helper, and release it before _ThrowIfEnabled, which takes the lock again to read the throw
 * flag.
 */
#include "base/dbtl/ddata.h"

#include "base/dbtl/dexcept.h"
#include "base/dbtl/dtext.h"
#include "base/text/convert.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbtl {

namespace {

// Holds a stream's lock, when it has one, for a scope.
class LockGuard {
public:
    explicit LockGuard(const rcptr<DSection>& lock) : lock_(lock.Get())
    {
        if (lock_)
            lock_->Lock();
    }
    ~LockGuard()
    {
        if (lock_)
            lock_->Unlock();
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    DSection* lock_;
};

// kWrite alone gives O_WRONLY, kRead with kWrite gives O_RDWR, and no write bit gives O_RDONLY.
// The disposition is the two bits masked together: for example kCreateNew|kOpenAlways equals
// kCreateAlways and adds O_CREAT|O_TRUNC.
int OpenFlags(unsigned mode)
{
    int flags = O_CLOEXEC;
    const bool read = mode & DData::kRead;
    const bool write = mode & DData::kWrite;
    flags |= write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (mode & DData::kCreateAlways) {
    case DData::kOpenAlways:
        flags |= O_CREAT;
        break;
    case DData::kCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case DData::kCreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    default:
        break;
    }
    return flags;
}

} // namespace

// Runs when the last holder goes, so a descriptor shared by windows stays open until every one of
// them is closed.
DData::FileHandle::~FileHandle()
{
    ::close(fd);
}

DData::~DData()
{
    Close();
}

bool DData::IsOpen() const
{
    return file_ || memory_ || backend_;
}

void DData::_CreateLock()
{
    lock_.Create();
    // Make the section now, while only this thread knows it, so that no later
    // first use can race.
    lock_->Lock();
    lock_->Unlock();
}

bool DData::Open(const char* path, unsigned mode)
{
    if (IsOpen() || !path)
        return false;
    // The path is Shift-JIS and is converted to UTF-8 for the system call; the 0666 mode matters
    // only when a create flag is set.
    const int fd = ::open(text::sjisToUtf8(path).c_str(), OpenFlags(mode), 0666);
    if (fd < 0) {
        Close();
        return false;
    }
    file_.Create(fd);
    position_ = 0;
    base_ = 0;
    // A limit_ of -1 means no window, so the stream spans the whole file.
    limit_ = -1;
    SetName(path);
    _CreateLock();
    return true;
}

bool DData::OpenOverride(const char* name, const rcptr<DDataOverride>& backend)
{
    if (IsOpen() || !backend)
        return false;
    position_ = 0;
    base_ = 0;
    limit_ = -1;
    SetName(name ? name : "(override)");
    memoryAccess_ = 0;
    memorySize_ = 0;
    backend_ = backend;
    _CreateLock();
    return true;
}

bool DData::OpenMemory(const char* name, const rcptr<unsigned char>& block, std::int64_t size, unsigned access)
{
    if (IsOpen() || !block || size < 0)
        return false;
    position_ = 0;
    base_ = 0;
    limit_ = -1;
    SetName(name ? name : "(memory)");
    memory_ = block;
    memorySize_ = size;
    memoryAccess_ = access;
    _CreateLock();
    return true;
}

bool DData::OpenWindow(DData& source, std::int64_t offset, std::int64_t size)
{
    // A size below -1 has no meaning and is refused; -1 means to the end.
    if (IsOpen() || &source == this || size < -1)
        return false;
    // The source's lock is held so that its position and window are read together; this stream has
    // no lock of its own yet because it is not open.
    LockGuard hold(source.lock_);
    if (!source.IsOpen())
        return false;
    if (offset < 0)
        offset = source.position_;
    std::int64_t limit = size;
    // Example: with a source window limit of 100 and an offset of 30, a size of 50 gives min(70,
    // 50) = 50, and a size of -1 gives 70. Over an unwindowed source, size is used as given.
    if (source.limit_ >= 0) {
        if (offset > source.limit_)
            return false;
        limit = source.limit_ - offset;
        if (size != -1)
            limit = std::min(limit, size);
    }
    // Windows nest because base_ accumulates: a window at 30 of a window at 200 starts at byte 230
    // of the back end.
    base_ = source.base_ + offset;
    limit_ = limit;
    position_ = 0;
    file_ = source.file_;
    memory_ = source.memory_;
    memorySize_ = source.memorySize_;
    memoryAccess_ = source.memoryAccess_;
    backend_ = source.backend_;
    throw_ = source.throw_;
    std::memcpy(name_, source.name_, sizeof name_);
    // Taking the source's lock makes this window serialise with its source and its other windows
    // from here on.
    lock_ = source.lock_;
    return true;
}

bool DData::Duplicate(DData& source)
{
    Close();
    return OpenWindow(source, 0, -1);
}

bool DData::Close()
{
    if (!IsOpen())
        return false;
    {
        // throw_ is cleared under the lock, like every other access to it, before the holders are
        // dropped.
        LockGuard hold(lock_);
        throw_ = false;
    }
    file_.Release();
    memory_.Release();
    backend_.Release();
    memoryAccess_ = 0;
    memorySize_ = 0;
    // Windows keep their own holders of the lock, so the section lives on while any of them is
    // still open.
    lock_.Release();
    return true;
}

bool DData::PlaceBackEnd()
{
    // A back end has one cursor that every window shares, so it is moved to this stream's absolute
    // position before each transfer, since another window may have moved it.
    if (backend_)
        return backend_->Seek(base_ + position_, DDataOverride::kFromStart);
    return true;
}

std::int64_t DData::WindowedCount(std::int64_t n) const
{
    if (limit_ < 0)
        return n;
    // Example: with limit 100, position 90 and n 20, the result is 10; at position 100 it is -1,
    // so a read or write at the window's end reports failure.
    return position_ >= limit_ ? -1 : std::min(n, limit_ - position_);
}

std::int64_t DData::ReadLocked(std::int64_t n, void* buffer)
{
    n = WindowedCount(n);
    if (n < 0 || !IsOpen() || !PlaceBackEnd())
        return -1;
    const std::int64_t at = base_ + position_;
    std::int64_t result = -1;
    if (backend_) {
        result = backend_->Read(buffer, n);
    } else if (file_) {
        result = 0;
        // pread may return fewer bytes, so the loop goes on until n bytes, end of file (0) or an
        // error. EINTR is retried, and an error after some bytes keeps the partial count.
        while (result < n) {
            const ssize_t got = ::pread(file_->fd, static_cast<char*>(buffer) + result, n - result, at + result);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                result = result > 0 ? result : -1;
                break;
            }
            if (got == 0)
                break;
            result += got;
        }
    } else if (memory_ && (memoryAccess_ & kRead) && at < memorySize_) {
        // Memory reads stop at the block's end; a position at or past the end, or a block opened
        // without kRead, leaves the result at -1.
        result = std::min(n, memorySize_ - at);
        std::memcpy(buffer, memory_.Get() + at, result);
    }
    // Only bytes actually moved advance the position; file transfers use absolute offsets, so the
    // descriptor's own offset is never used.
    if (result > 0)
        position_ += result;
    return result;
}

std::int64_t DData::Read(std::int64_t n, void* buffer)
{
    std::int64_t result;
    {
        LockGuard hold(lock_);
        result = ReadLocked(n, buffer);
    }
    // The throw check runs after the lock is released, because _ThrowIfEnabled takes the lock
    // again through GetThrow.
    if (result < 0)
        _ThrowIfEnabled();
    return result;
}

std::int64_t DData::Read(std::int64_t n, void* buffer, std::int64_t& start)
{
    std::int64_t result;
    {
        LockGuard hold(lock_);
        // The position is captured under the same hold as the read, so no call from another window
        // can slip in between them.
        start = position_;
        result = ReadLocked(n, buffer);
    }
    if (result < 0)
        _ThrowIfEnabled();
    return result;
}

std::int64_t DData::Write(std::int64_t n, const void* buffer)
{
    std::int64_t result = -1;
    {
        LockGuard hold(lock_);
        n = WindowedCount(n);
        if (n >= 0 && IsOpen() && PlaceBackEnd()) {
            const std::int64_t at = base_ + position_;
            if (backend_) {
                result = backend_->Write(buffer, n);
            } else if (file_) {
                result = 0;
                while (result < n) {
                    const ssize_t put =
                        ::pwrite(file_->fd, static_cast<const char*>(buffer) + result, n - result, at + result);
                    if (put < 0 && errno == EINTR)
                        continue;
                    if (put <= 0) {
                        result = result > 0 ? result : -1;
                        break;
                    }
                    result += put;
                }
            } else if (memory_ && (memoryAccess_ & kWrite) && at < memorySize_) {
                // Memory writes never grow the block; they are cut at memorySize_.
                result = std::min(n, memorySize_ - at);
                std::memcpy(memory_.Get() + at, buffer, result);
            }
            if (result > 0)
                position_ += result;
        }
    }
    if (result < 0)
        _ThrowIfEnabled();
    return result;
}

std::int64_t DData::BackEndSize()
{
    if (backend_)
        return backend_->GetSize();
    if (file_) {
        struct stat info;
        // For a file, the size is asked of the system each time, so it reflects writes made
        // through any window.
        return ::fstat(file_->fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
    }
    if (memory_)
        return memorySize_;
    return -1;
}

// Places the back end at base + target (relative to the window) and makes it
// the position; on refusal the back end goes back to the old position.
bool DData::MoveTo(std::int64_t target)
{
    if (backend_) {
        // On refusal the back end is put back where this stream was, so a failed seek leaves the
        // position unchanged.
        if (!backend_->Seek(base_ + target, DDataOverride::kFromStart)) {
            backend_->Seek(base_ + position_, DDataOverride::kFromStart);
            return false;
        }
    } else if (memory_ && base_ + target > memorySize_) {
        position_ = memorySize_ - base_;
        return false;
    }
    position_ = target;
    return true;
}

bool DData::SeekLocked(std::int64_t distance, int origin)
{
    if (!IsOpen())
        return false;
    std::int64_t target;
    switch (origin) {
    case kBegin:
        target = distance;
        break;
    case kCurrent:
        target = position_ + distance;
        break;
    case kEnd: {
        // A positive distance from the end is refused, and a windowed stream is left at the
        // window's end.
        if (distance > 0) {
            if (limit_ >= 0)
                position_ = limit_;
            return false;
        }
        if (limit_ >= 0) {
            target = limit_ + distance;
        } else {
            const std::int64_t size = BackEndSize();
            if (size < 0)
                return false;
            // Unwindowed, the end is the back end's size less base_: with size 1000, base 200 and
            // distance -10, the target is 790.
            target = size - base_ + distance;
        }
        break;
    }
    default:
        return false;
    }
    // Targets out of range clamp the position to the nearer edge and report failure.
    if (target < 0) {
        position_ = 0;
        return false;
    }
    if (limit_ >= 0 && target > limit_) {
        position_ = limit_;
        return false;
    }
    return MoveTo(target);
}

bool DData::Seek(std::int64_t distance, int origin)
{
    bool ok;
    {
        LockGuard hold(lock_);
        ok = SeekLocked(distance, origin);
    }
    if (!ok)
        _ThrowIfEnabled();
    return ok;
}

std::int64_t DData::Tell()
{
    LockGuard hold(lock_);
    return position_;
}

std::int64_t DData::SizeLocked()
{
    if (limit_ >= 0)
        return limit_;
    const std::int64_t size = BackEndSize();
    // The size is seen from the window's start, and a base past the back end's end gives 0 rather
    // than a negative size.
    return size >= 0 ? std::max<std::int64_t>(size - base_, 0) : size;
}

std::int64_t DData::GetSize()
{
    std::int64_t size;
    {
        LockGuard hold(lock_);
        size = SizeLocked();
    }
    if (size < 0)
        _ThrowIfEnabled();
    return size;
}

std::int64_t DData::GetSizeAndPosition(std::int64_t& position)
{
    std::int64_t size;
    {
        LockGuard hold(lock_);
        position = position_;
        size = SizeLocked();
    }
    if (size < 0)
        _ThrowIfEnabled();
    return size;
}

bool DData::Flush()
{
    // ok stays false when nothing is open, so Flush then fails; a memory block has nothing to
    // flush and always succeeds.
    bool ok = false;
    {
        LockGuard hold(lock_);
        if (backend_)
            ok = backend_->Flush();
        else if (file_)
            ok = ::fsync(file_->fd) == 0;
        else if (memory_)
            ok = true;
    }
    if (!ok)
        _ThrowIfEnabled();
    return ok;
}

bool DData::SetThrow(bool enabled)
{
    LockGuard hold(lock_);
    // Returns the previous flag, so a caller can restore it afterwards.
    return std::exchange(throw_, enabled);
}

bool DData::GetThrow()
{
    LockGuard hold(lock_);
    return throw_;
}

void DData::SetName(const char* name)
{
    // A null name gives an empty name.
    DStrCopy(name_, name ? name : "");
}

void DData::_ThrowIfEnabled()
{
    // Reads the flag under the stream's lock, so it is called only after the caller has released
    // that lock.
    if (GetThrow())
        throw DExceptFile();
}

} // namespace dbtl
