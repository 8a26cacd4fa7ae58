#include "render/renderer/l3d_radix_sort.h"

#include "base/dbtl/dbuffer.h"

#include <cstring>
#include <utility>

namespace {

struct RadixArrays {
    dbtl::DBuffer<std::uint32_t, 256> order[2];
};

RadixArrays& arrays()
{
    static RadixArrays instance;
    return instance;
}

std::uint32_t Bits(float key)
{
    std::uint32_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    return bits;
}

void AddToHistograms(std::uint32_t (&histograms)[4][256], std::uint32_t bits)
{
    histograms[0][bits & 0xFF]++;
    histograms[1][bits >> 8 & 0xFF]++;
    histograms[2][bits >> 16 & 0xFF]++;
    histograms[3][bits >> 24]++;
}

} // namespace

std::uint32_t* l3dRadixSort(std::uint32_t count, const float* keys)
{
    if (count == 0 || !keys)
        return nullptr;
    RadixArrays& radix = arrays();
    radix.order[0].Reserve(count);
    radix.order[1].Reserve(count);
    std::uint32_t* current = &radix.order[0][0];
    std::uint32_t* other = &radix.order[1][0];
    for (std::uint32_t i = 0; i < count; ++i)
        current[i] = i;

    std::uint32_t histograms[4][256] = {};
    std::uint32_t walked = 0;
    AddToHistograms(histograms, Bits(keys[0]));
    for (walked = 1; walked < count && !(keys[walked] < keys[walked - 1]); ++walked)
        AddToHistograms(histograms, Bits(keys[walked]));
    if (walked == count)
        return current;
    for (std::uint32_t i = walked; i < count; ++i)
        AddToHistograms(histograms, Bits(keys[i]));

    const std::uint32_t first = Bits(keys[0]);
    for (std::uint32_t pass = 0; pass < 3; ++pass) {
        const std::uint32_t shift = pass * 8;
        const std::uint32_t* histogram = histograms[pass];
        if (histogram[first >> shift & 0xFF] == count)
            continue;
        std::uint32_t offsets[256];
        std::uint32_t sum = 0;
        for (std::uint32_t b = 0; b < 256; ++b) {
            offsets[b] = sum;
            sum += histogram[b];
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t index = current[i];
            other[offsets[Bits(keys[index]) >> shift & 0xFF]++] = index;
        }
        std::swap(current, other);
    }

    // The sign and the high exponent: negative patterns grow as their values
    // fall, so they go first, largest pattern first, each bucket filled from
    // its end, which also turns the order of the lower bytes around.
    const std::uint32_t* top = histograms[3];
    const std::uint32_t firstTop = first >> 24;
    if (top[firstTop] == count) {
        if (firstTop >= 128) {
            for (std::uint32_t i = 0; i < count; ++i)
                other[i] = current[count - 1 - i];
            std::swap(current, other);
        }
        return current;
    }
    std::uint32_t offsets[256];
    std::uint32_t sum = 0;
    for (std::uint32_t b = 255; b >= 128; --b) {
        sum += top[b];
        offsets[b] = sum;
    }
    for (std::uint32_t b = 0; b < 128; ++b) {
        offsets[b] = sum;
        sum += top[b];
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t index = current[i];
        const std::uint32_t byte = Bits(keys[index]) >> 24;
        if (byte < 128)
            other[offsets[byte]++] = index;
        else
            other[--offsets[byte]] = index;
    }
    return other;
}

void l3dRadixSortTerm()
{
    RadixArrays& radix = arrays();
    radix.order[0].FreeStorage();
    radix.order[1].FreeStorage();
}
