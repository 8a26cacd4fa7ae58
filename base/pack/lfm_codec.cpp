#include "base/pack/lfm_codec.h"

#include "base/lerr/lerr.h"

#include <array>
#include <cstring>

namespace {

// The key of a run of 16 bytes starting at any phase: one unaligned load from
// one period of the key followed by the start of the next.
constexpr std::size_t kKeyRun = 16;
constexpr auto kKeyBytes = [] {
    std::array<unsigned char, 256 + kKeyRun> key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<unsigned char>(i & 0xFF);
    return key;
}();

// A vector register's worth of bytes, loaded and stored unaligned.
using ByteRun = unsigned char __attribute__((vector_size(kKeyRun)));

// XORs each byte with its position's key a run at a time: a model's vertex
// arrays are megabytes, and byte by byte this loop was most of a load.
void UnscrambleAt(unsigned char* bytes, std::int64_t n, std::int64_t position)
{
    std::int64_t i = 0;
    for (; i + static_cast<std::int64_t>(kKeyRun) <= n; i += kKeyRun) {
        ByteRun run;
        ByteRun key;
        std::memcpy(&run, bytes + i, sizeof run);
        std::memcpy(&key, kKeyBytes.data() + ((position + i) & 0xFF), sizeof key);
        run ^= key;
        std::memcpy(bytes + i, &run, sizeof run);
    }
    for (; i < n; ++i)
        bytes[i] ^= static_cast<unsigned char>((position + i) & 0xFF);
}

} // namespace

std::int64_t lfmReadData(void* buffer, std::int64_t n, dbtl::DData& stream)
{
    // The position comes with the read, under the stream's lock once: most
    // reads are single fields.
    std::int64_t position = 0;
    if (n < 0 || stream.Read(n, buffer, position) != n)
        lErrFatal("ファイル \"%s\" を読み込めませんでした。", stream.GetName());
    if (position < 0)
        lErrFatal("ファイル \"%s\" の位置を取得できませんでした。", stream.GetName());
    UnscrambleAt(static_cast<unsigned char*>(buffer), n, position);
    return n;
}

std::uint8_t lfmReadU8(dbtl::DData& stream)
{
    std::uint8_t value;
    lfmReadData(&value, 1, stream);
    return value;
}

std::uint32_t lfmReadU32(dbtl::DData& stream)
{
    unsigned char bytes[4];
    lfmReadData(bytes, 4, stream);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

float lfmReadF32(dbtl::DData& stream)
{
    const std::uint32_t bits = lfmReadU32(stream);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void lfmReadString(dbtl::DData& stream, dbtl::DString& string)
{
    const std::uint32_t length = lfmReadU32(stream);
    if (length == 0) {
        string.Assign("");
        return;
    }
    // The length must fit in what is left before anything is allocated.
    std::int64_t position = -1;
    const std::int64_t size = stream.GetSizeAndPosition(position);
    if (size < 0 || position < 0 || length > size - position)
        lErrFatal("ファイル \"%s\" を読み込めませんでした。", stream.GetName());
    string.Reserve(static_cast<std::size_t>(length) + 1);
    char* buffer = string.GetBuffer().Get();
    lfmReadData(buffer, length, stream);
    buffer[length] = '\0';
    string._UpdateLength();
}

void lfmReadRefChecked(void*& items, std::uint32_t& count, dbtl::DData& stream, unsigned char* loadedBase,
                       std::size_t loadedSize, std::size_t elementSize, std::size_t elementAlign)
{
    const std::uint32_t address = lfmReadU32(stream);
    const std::uint32_t base = lfmReadU32(stream);
    const std::uint32_t n = lfmReadU32(stream);
    if (address == 0) {
        items = nullptr;
        count = 0;
        return;
    }
    const std::uint64_t offset = static_cast<std::uint64_t>(address) - base;
    const bool fits = address >= base && offset <= loadedSize &&
                      static_cast<std::uint64_t>(n) * elementSize <= loadedSize - offset &&
                      reinterpret_cast<std::uintptr_t>(loadedBase + offset) % elementAlign == 0;
    if (!fits || !loadedBase)
        lErrFatal("[lfmReadRef] ファイル \"%s\" の参照が範囲外です", stream.GetName());
    items = loadedBase + offset;
    count = n;
}
