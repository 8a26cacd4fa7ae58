// A small image plug-in for the tests, built in several variants by compile
// definitions: TEST_SPI_VERSION (the answer to info 0), TEST_SPI_MAGIC (the
// four bytes it supports), TEST_SPI_NO_INFO and TEST_SPI_NO_PICTURE (leave an
// export out).
//
// Its pictures are: the magic, a mode byte, a u32 length and that many bytes
// of bitmap info, a u32 length and that many bytes of rows. Mode 0 hands
// them back in memory handles, mode 1 fails, mode 2 returns handles that did
// not come from LocalAlloc.

#include "image/load/dsusie_api.h"

#include <cstring>

#define TEST_SPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr std::size_t kSeenHeaderBytes = 2048;

int isSupportedCalls = 0;
int getPictureCalls = 0;
unsigned char firstHeader[kSeenHeaderBytes];

} // namespace

#ifndef TEST_SPI_NO_INFO
TEST_SPI_EXPORT std::int32_t GetPluginInfo(std::int32_t infoNumber, char* buffer, std::int32_t bufferLength)
{
    const char* text = infoNumber == 0 ? TEST_SPI_VERSION : "test pictures";
    const auto length = static_cast<std::int32_t>(std::strlen(text));
    if (bufferLength <= length) {
        return 0;
    }
    std::memcpy(buffer, text, static_cast<std::size_t>(length) + 1);
    return length;
}
#endif

TEST_SPI_EXPORT std::int32_t IsSupported(const char*, const void* header)
{
    if (isSupportedCalls++ == 0) {
        std::memcpy(firstHeader, header, kSeenHeaderBytes);
    }
    return std::memcmp(header, TEST_SPI_MAGIC, 4) == 0 ? 1 : 0;
}

TEST_SPI_EXPORT std::int32_t GetPictureInfo(char*, std::intptr_t, std::uint32_t, void*)
{
    return -1;
}

#ifndef TEST_SPI_NO_PICTURE
namespace {

std::uint32_t ReadLe32(const unsigned char* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

HLOCAL CopyToHandle(const unsigned char* bytes, std::size_t count)
{
    HLOCAL handle = LocalAlloc(LMEM_MOVEABLE, count);
    if (handle != nullptr) {
        std::memcpy(LocalLock(handle), bytes, count);
        LocalUnlock(handle);
    }
    return handle;
}

} // namespace

TEST_SPI_EXPORT std::int32_t GetPicture(char* data, std::intptr_t length, std::uint32_t flag, HLOCAL* info,
                                        HLOCAL* bits, DSusieProgress, std::intptr_t)
{
    ++getPictureCalls;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const auto size = static_cast<std::size_t>(length);
    if (flag != kDSusieDataInMemory || size < 9 || std::memcmp(bytes, TEST_SPI_MAGIC, 4) != 0) {
        return 2;
    }
    const unsigned char mode = bytes[4];
    const std::size_t infoSize = ReadLe32(bytes + 5);
    if (size < 9 + infoSize + 4) {
        return 2;
    }
    const std::size_t bitsSize = ReadLe32(bytes + 9 + infoSize);
    if (size < 13 + infoSize + bitsSize) {
        return 2;
    }
    if (mode == 1) {
        return 1;
    }
    if (mode == 2) {
        static unsigned char foreign[64];
        *info = foreign;
        *bits = foreign + 1;
        return 0;
    }
    *info = CopyToHandle(bytes + 9, infoSize);
    *bits = CopyToHandle(bytes + 13 + infoSize, bitsSize);
    return 0;
}
#endif

// Probes for the tests.
TEST_SPI_EXPORT int TestSpiIsSupportedCalls()
{
    return isSupportedCalls;
}

TEST_SPI_EXPORT int TestSpiGetPictureCalls()
{
    return getPictureCalls;
}

TEST_SPI_EXPORT const unsigned char* TestSpiFirstHeader()
{
    return firstHeader;
}
