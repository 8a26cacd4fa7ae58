/*
 * Recognises texture data files and measures the DXT mip chain of their compressed member. The
 * reader checks for a "DMF " container and reads the alpha flag and side from its "spec" member.
 * It then opens the compressed or raw member as a window for the caller. The side and alpha flag
 * it returns are exactly the inputs the size helpers take, which count levels, round each level up
 * to whole 4 x 4 blocks and sum the bytes.
 */
#include "render/device/l3dtexture_data.h"

#include "base/dbtl/dmfile.h"
#include "base/lerr/lerr.h"

#include <cstring>

namespace {

constexpr std::uint32_t kBlockSide = 4;
constexpr std::uint32_t kDxt1BlockBytes = 8;
constexpr std::uint32_t kDxt3BlockBytes = 16;

[[noreturn]] void badFile(dbtl::DData& source)
{
    lErrFatal("[l3dGetTextureData] テクスチャファイル\"%s\"の形式が異常。", source.GetName());
}

} // namespace

// Counts level 0, then one level per halving that stays at least 4. Example: size 16 gives sides 8
// and 4, so 3 levels; any size below 8 gives 1.
std::uint32_t l3dDxtLevelCount(std::uint32_t size)
{
    std::uint32_t levels = 1;
    for (std::uint32_t side = size / 2; side >= kBlockSide; side /= 2)
        ++levels;
    return levels;
}

std::uint32_t l3dDxtBlockBytes(bool alpha) { return alpha ? kDxt3BlockBytes : kDxt1BlockBytes; }

std::uint64_t l3dDxtRowBytes(std::uint32_t width, bool alpha)
{
    // Rounds up to whole blocks, in 64 bits: width 10 is 3 blocks, which is 24 bytes for DXT1 or
    // 48 for DXT3.
    return (std::uint64_t{width} + kBlockSide - 1) / kBlockSide * l3dDxtBlockBytes(alpha);
}

std::uint64_t l3dDxtLevelBytes(std::uint32_t width, std::uint32_t height, bool alpha)
{
    const std::uint64_t rows = (std::uint64_t{height} + kBlockSide - 1) / kBlockSide;
    return rows * l3dDxtRowBytes(width, alpha);
}

std::uint64_t l3dDxtChainBytes(std::uint32_t size, std::uint32_t levels, bool alpha)
{
    std::uint64_t bytes = 0;
    // Stops when halving reaches 0, so levels beyond the side add nothing, while a side of 1 to 3
    // still costs one block. Example: size 8, 2 levels, DXT1: level 0 is 2 x 2 blocks (32 bytes),
    // level 1 is 1 block (8 bytes), 40 bytes in all.
    for (std::uint32_t i = 0, side = size; i < levels && side != 0; ++i, side /= 2)
        bytes += l3dDxtLevelBytes(side, side, alpha);
    return bytes;
}

bool l3dGetTextureData(dbtl::DData& source, dbtl::DData& destination, std::uint32_t& size, bool& alpha,
                       bool wantCompressed)
{
    // Rewinds so the container header is read from the start, wherever the caller left the stream.
    source.Seek(0, dbtl::DData::kBegin);
    dbtl::DMFile directory;
    if (!directory.Open(source))
        return false;

    // The "spec" member is read through its own entry, wherever the file stores it.
    dbtl::DData spec;
    if (!directory.OpenData(spec, L3D_TEXDATA_SPEC))
        badFile(source);
    spec.SetThrow(false);
    unsigned char bytes[L3D_TEXDATA_SPEC_BYTES];
    // Throwing is off, so a short read shows only as a count below 8, and that is fatal with the
    // file's name.
    if (spec.Read(L3D_TEXDATA_SPEC_BYTES, bytes) != L3D_TEXDATA_SPEC_BYTES)
        lErrFatal("ファイル \"%s\" を読み込めませんでした。", source.GetName());
    spec.Close();
    // Only the first 4 bytes are compared, which are the tag; the side follows in bytes 4 to 7.
    if (std::memcmp(bytes, L3D_TEXDATA_TAG_COLOR, 4) == 0)
        alpha = false;
    else if (std::memcmp(bytes, L3D_TEXDATA_TAG_ALPHA, 4) == 0)
        alpha = true;
    else
        badFile(source);
    // Little-endian assembly; the top byte is widened before shifting by 24, since a promoted int
    // with its high bit set would overflow.
    size = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;

    // Closes whatever destination had open before it becomes a window on the chosen member.
    destination.Close();
    if (!directory.OpenData(destination, wantCompressed ? L3D_TEXDATA_COMPRESS : L3D_TEXDATA_RAW))
        badFile(source);
    return true;
}
