/*
 * Reads model-file fields through the pack codec and checks each field before anything uses it.
 * Counts are checked against the bytes left, references against their pool, and names against
 * their buffer. Any failed check ends in l3dLoadDamaged. BytesLeft is the base of l3dLoadRequire,
 * and l3dLoadCount and l3dLoadSkip call l3dLoadRequire before they read.
 */
#include "model/load/l3d_load_fields.h"

#include "base/lerr/lerr.h"

#include <algorithm>

namespace {

std::uint64_t BytesLeft(dbtl::DData& stream)
{
    std::int64_t position = -1;
    // A position that stays negative means the stream did not report one. A size below the
    // position means the stream claims to be past its own end.
    const std::int64_t size = stream.GetSizeAndPosition(position);
    if (position < 0)
        lErrFatal("ファイル \"%s\" の位置を取得できませんでした。", stream.GetName());
    if (size < position)
        l3dLoadDamaged(stream);
    return static_cast<std::uint64_t>(size - position);
}

} // namespace

void l3dLoadDamaged(dbtl::DData& stream)
{
    lErrFatal("ファイル \"%s\" を読み込めませんでした。", stream.GetName());
}

void l3dLoadRequire(dbtl::DData& stream, std::uint64_t bytes)
{
    if (bytes > BytesLeft(stream))
        l3dLoadDamaged(stream);
}

std::uint32_t l3dLoadCount(dbtl::DData& stream, std::uint32_t minimumBytes)
{
    const std::uint32_t count = lfmReadU32(stream);
    // The product is taken in 64 bits, so 4,000,000,000 records of 36 bytes are checked against
    // 144,000,000,000 bytes instead of a wrapped value.
    l3dLoadRequire(stream, static_cast<std::uint64_t>(count) * minimumBytes);
    return count;
}

L3DLoadPool l3dLoadPool(dbtl::DData& stream, dbtl::DString& pool)
{
    const std::int64_t start = stream.Tell();
    lfmReadString(stream, pool);
    // The stored byte count, which a reference may use whole even past a NUL.
    const std::int64_t stored = stream.Tell() - start - 4;
    return L3DLoadPool{pool.Text(), static_cast<std::uint32_t>(stored)};
}

L3D_NAMEREF l3dLoadRef(dbtl::DData& stream, const L3DLoadPool& pool)
{
    const std::uint32_t address = lfmReadU32(stream);
    const std::uint32_t base = lfmReadU32(stream);
    const std::uint32_t length = lfmReadU32(stream);
    if (address == 0)
        return L3D_NAMEREF{};
    // When address is below base, the unsigned difference wraps to a huge offset, and the first
    // test rejects it. The second test subtracts instead of adding so that offset + length cannot
    // overflow. For example, with a pool size of 10 and an offset of 6, a length of 4 passes and a
    // length of 5 fails.
    const std::uint32_t offset = address - base;
    if (offset > pool.size || length > pool.size - offset)
        l3dLoadDamaged(stream);
    return L3D_NAMEREF{pool.text + offset, length};
}

void l3dLoadName(dbtl::DData& stream, char* name)
{
    const std::uint32_t length = lfmReadU32(stream);
    // This bound keeps the NUL written at name[length] at index L3D_NAME_SIZE - 2 or lower, inside
    // the buffer.
    if (length > L3D_NAME_SIZE - 2)
        l3dLoadDamaged(stream);
    if (length != 0)
        lfmReadData(name, length, stream);
    name[length] = '\0';
}

LVec3 l3dLoadVec3(dbtl::DData& stream)
{
    LVec3 v;
    lfmReadData(&v, sizeof v, stream);
    return v;
}

LQuat l3dLoadQuat(dbtl::DData& stream)
{
    LQuat q;
    lfmReadData(&q, sizeof q, stream);
    return q;
}

void l3dLoadSkip(dbtl::DData& stream, std::uint64_t bytes)
{
    l3dLoadRequire(stream, bytes);
    unsigned char scratch[4096];
    while (bytes != 0) {
        const std::uint64_t step = std::min<std::uint64_t>(bytes, sizeof scratch);
        lfmReadData(scratch, static_cast<std::int64_t>(step), stream);
        bytes -= step;
    }
}
