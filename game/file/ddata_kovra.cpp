/*
 * Maps the stream back end's calls onto the virtual file layer for the owned handle, and turns any
 * result other than OK into -1 or false. Write, Read and Tell hold the file lock for the call.
 * Seek, GetSize, SetEnd and Flush call through without taking it.
 */
#include "game/file/ddata_kovra.h"

#include "base/kov/kovfile.h"

#include <limits>

DDataKovra::~DDataKovra()
{
    if (handle_)
        kovFileClose(handle_);
}

std::int64_t DDataKovra::Write(const void* data, std::int64_t size)
{
    // A negative size would turn into a huge size_t, so it is refused as a failure.
    if (size < 0)
        return -1;
    KovFileLockGuard hold;
    size_t count = 0;
    if (kovFileWrite(data, handle_, static_cast<size_t>(size), &count) != KOV_OK)
        return -1;
    // The count actually written is returned, and it may be less than the size asked for.
    return static_cast<std::int64_t>(count);
}

std::int64_t DDataKovra::Read(void* buffer, std::int64_t size)
{
    if (size < 0)
        return -1;
    KovFileLockGuard hold;
    size_t count = 0;
    if (kovFileRead(static_cast<size_t>(size), buffer, handle_, &count) != KOV_OK)
        return -1;
    return static_cast<std::int64_t>(count);
}

bool DDataKovra::Seek(std::int64_t position, int origin)
{
    // kFromStart maps to whence 0 and kFromEnd to 2. Any other origin maps to 1, the current
    // position.
    const int32_t whence = origin == kFromStart ? 0 : origin == kFromEnd ? 2 : 1;
    return kovFileSeek(whence, handle_, position) == KOV_OK;
}

std::int64_t DDataKovra::Tell()
{
    KovFileLockGuard hold;
    uint64_t position = 0;
    // The result is not checked, so when the call fails the position stays 0 and Tell returns 0.
    kovFileTell(&position, handle_);
    return static_cast<std::int64_t>(position);
}

std::int64_t DDataKovra::GetSize()
{
    uint64_t size = 0;
    // A size beyond the signed 64-bit range cannot be returned, so it counts as a failure.
    if (kovFileGetSize(&size, handle_) != KOV_OK || size > std::numeric_limits<std::int64_t>::max())
        return -1;
    return static_cast<std::int64_t>(size);
}

bool DDataKovra::SetEnd()
{
    return kovFileTruncate(handle_) == KOV_OK;
}

bool DDataKovra::Flush()
{
    return kovFileFlush(handle_) == KOV_OK;
}
