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

// The key's place in the sort's total order of bit patterns: negative
// patterns turned around below the positive ones.
std::uint32_t Rank(std::uint32_t bits)
{
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// The same order the radix passes give, for keys that are not already
// ascending: each key carries its index in the low half of a 64-bit word,
// turned around for negative keys so that equal ones come out reversed, as
// the last pass fills their buckets from the end.
void SortFew(std::uint32_t count, const float* keys, std::uint32_t* order)
{
    std::uint64_t words[L3D_RADIX_FEW_KEYS];
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t rank = Rank(Bits(keys[i]));
        const std::uint32_t tie = rank & 0x80000000u ? i : ~i;
        const std::uint64_t word = std::uint64_t{rank} << 32 | tie;
        std::uint32_t at = i;
        for (; at > 0 && words[at - 1] > word; --at)
            words[at] = words[at - 1];
        words[at] = word;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto tie = static_cast<std::uint32_t>(words[i]);
        order[i] = words[i] >> 63 ? tie : ~tie;
    }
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
    if (count <= L3D_RADIX_FEW_KEYS) {
        l3dRadixSortFew(count, keys, current);
        return current;
    }

    std::uint32_t histograms[4][256] = {};
    std::uint32_t walked = 0;
    AddToHistograms(histograms, Bits(keys[0]));
    for (walked = 1; walked < count && !(keys[walked] < keys[walked - 1]); ++walked)
        AddToHistograms(histograms, Bits(keys[walked]));
    // The order stays the identity until the first pass, which then reads
    // the keys in turn instead of through the order.
    bool identity = true;
    const auto index = [&](std::uint32_t i) { return identity ? i : current[i]; };
    const auto finish = [&]() {
        if (identity) {
            for (std::uint32_t i = 0; i < count; ++i)
                current[i] = i;
        }
        return current;
    };
    if (walked == count)
        return finish();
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
        if (identity) {
            for (std::uint32_t i = 0; i < count; ++i)
                other[offsets[Bits(keys[i]) >> shift & 0xFF]++] = i;
        } else {
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t at = current[i];
                other[offsets[Bits(keys[at]) >> shift & 0xFF]++] = at;
            }
        }
        identity = false;
        std::swap(current, other);
    }

    // The sign and the high exponent: negative patterns grow as their values
    // fall, so they go first, largest pattern first, each bucket filled from
    // its end, which also turns the order of the lower bytes around.
    const std::uint32_t* top = histograms[3];
    const std::uint32_t firstTop = first >> 24;
    if (top[firstTop] == count) {
        if (firstTop < 128)
            return finish();
        for (std::uint32_t i = 0; i < count; ++i)
            other[i] = index(count - 1 - i);
        return other;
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
        const std::uint32_t at = index(i);
        const std::uint32_t byte = Bits(keys[at]) >> 24;
        if (byte < 128)
            other[offsets[byte]++] = at;
        else
            other[--offsets[byte]] = at;
    }
    return other;
}

void l3dRadixSortFew(std::uint32_t count, const float* keys, std::uint32_t* order)
{
    std::uint32_t walked = 1;
    while (walked < count && !(keys[walked] < keys[walked - 1]))
        ++walked;
    if (walked < count) {
        SortFew(count, keys, order);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        order[i] = i;
}

void l3dRadixSortTerm()
{
    RadixArrays& radix = arrays();
    radix.order[0].FreeStorage();
    radix.order[1].FreeStorage();
}
