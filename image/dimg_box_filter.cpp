/*
 * Box-reduces 4-byte pixels with SSE2 and gives the scalar rule's exact results. DimgBoxFilterRow
 * reduces a row along its length. A column reduction builds per-channel totals: Start on the first
 * row of a box, Add on each whole row, AddWeighted on its last row. DimgBoxTotalsAverage then
 * turns the totals into pixels. Both paths share WeightedPixel's truncation and AveragePixel's
 * division.
 */
#include "image/dimg_box_filter.h"

#include <emmintrin.h>

#include <cstring>

namespace {

__m128i LoadPixel(const std::uint8_t* p)
{
    // Copying through memcpy means the 4 bytes need no alignment and no pointer is read as another
    // type.
    std::int32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm_cvtsi32_si128(bytes);
}

void StorePixel(std::uint8_t* p, __m128i v)
{
    const std::int32_t bytes = _mm_cvtsi128_si32(v);
    std::memcpy(p, &bytes, sizeof bytes);
}

// Four bytes widened to four 32-bit lanes.
__m128i Widen(__m128i bytes)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
}

// floor(byte x weight / 256) in four 32-bit lanes; the products stay below
// 2^16, so 16-bit lanes hold them.
__m128i WeightedPixel(__m128i bytes, __m128i weight16)
{
    const __m128i zero = _mm_setzero_si128();
    // A byte of 255 times the top weight 256 is 65280, below 2^16, so the low 16 bits hold the
    // whole product. With a weight of 128, a byte of 200 gives 25600, then 100.
    const __m128i products = _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), weight16);
    return _mm_unpacklo_epi16(_mm_srli_epi16(products, 8), zero);
}

// Four totals (each below 2^24) to four bytes: floor(256 x total / t) as the
// box table states it in double precision, held at 255 by the packs.
__m128i AveragePixel(__m128i totals, __m128d halfUnit, __m128d scale, bool swapRedBlue)
{
    const __m128d low = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(totals), halfUnit), scale);
    // Lanes 2 and 3 are moved down first, because the conversion to double reads only the low two
    // lanes.
    const __m128d high = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(totals, 0x0E)), halfUnit), scale);
    __m128i quotients = _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    if (swapRedBlue) {
        // Lane order 2, 1, 0, 3: channels 0 and 2 trade places.
        quotients = _mm_shuffle_epi32(quotients, 0xC6);
    }
    // Signed, then unsigned saturation clamps each quotient to 0 to 255 on its way to bytes.
    const __m128i words = _mm_packs_epi32(quotients, quotients);
    return _mm_packus_epi16(words, words);
}

// Four 32-bit totals from four bytes, 16 bytes at a time, then a pixel at a
// time; `Combine` merges a total with the new 32-bit values.
template <class Combine>
void ForEachTotal(std::uint32_t* totals, const std::uint8_t* row, std::uint32_t pixels, __m128i weight16,
                  bool weighted, Combine combine)
{
    const __m128i zero = _mm_setzero_si128();
    std::uint32_t x = 0;
    // A remainder test, so x + 4 can never wrap; x never passes pixels, so the subtraction cannot
    // wrap either.
    for (; pixels - x >= 4; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + std::size_t{x} * 4));
        // The low half holds pixels 0 and 1, and the high half holds pixels 2 and 3. Each unpack
        // against zero below yields one pixel's four channels as 32-bit lanes, stored four totals
        // per pixel.
        __m128i low = _mm_unpacklo_epi8(bytes, zero);
        __m128i high = _mm_unpackhi_epi8(bytes, zero);
        if (weighted) {
            low = _mm_srli_epi16(_mm_mullo_epi16(low, weight16), 8);
            high = _mm_srli_epi16(_mm_mullo_epi16(high, weight16), 8);
        }
        auto* t = reinterpret_cast<__m128i*>(totals + std::size_t{x} * 4);
        _mm_storeu_si128(t, combine(_mm_loadu_si128(t), _mm_unpacklo_epi16(low, zero)));
        _mm_storeu_si128(t + 1, combine(_mm_loadu_si128(t + 1), _mm_unpackhi_epi16(low, zero)));
        _mm_storeu_si128(t + 2, combine(_mm_loadu_si128(t + 2), _mm_unpacklo_epi16(high, zero)));
        _mm_storeu_si128(t + 3, combine(_mm_loadu_si128(t + 3), _mm_unpackhi_epi16(high, zero)));
    }
    for (; x < pixels; ++x) {
        const __m128i bytes = LoadPixel(row + std::size_t{x} * 4);
        const __m128i values = weighted ? WeightedPixel(bytes, weight16) : Widen(bytes);
        auto* t = reinterpret_cast<__m128i*>(totals + std::size_t{x} * 4);
        _mm_storeu_si128(t, combine(_mm_loadu_si128(t), values));
    }
}

__m128i Weight16(std::uint32_t weight) { return _mm_set1_epi16(static_cast<short>(weight)); }

} // namespace

void DimgBoxFilterRow(std::uint8_t* out, const std::uint8_t* pixels, const DimgBoxTable& boxes,
                      std::uint32_t newLength, bool swapRedBlue)
{
    const __m128d halfUnit = _mm_set1_pd(DimgBoxTable::kHalfUnit);
    const __m128d scale = _mm_set1_pd(boxes.Scale());
    std::uint32_t first = boxes.First(0);
    // Weight(k) is the share of pixel First(k) that goes to box k - 1, so box 0 starts with the
    // rest of that pixel.
    std::uint32_t head = 256 - boxes.Weight(0);
    for (std::uint32_t k = 0; k < newLength; ++k) {
        const std::uint32_t last = boxes.First(k + 1);
        const std::uint32_t tail = boxes.Weight(k + 1);
        __m128i total = WeightedPixel(LoadPixel(pixels + std::size_t{first} * 4), Weight16(head));
        for (std::uint32_t i = first + 1; i < last; ++i) {
            total = _mm_add_epi32(total, Widen(LoadPixel(pixels + std::size_t{i} * 4)));
        }
        // The boundary pixel is split. With a tail of 64, this box takes floor(p x 64 / 256), and
        // the next box, starting at the same pixel, takes floor(p x 192 / 256); each side
        // truncates on its own.
        total = _mm_add_epi32(total, WeightedPixel(LoadPixel(pixels + std::size_t{last} * 4), Weight16(tail)));
        StorePixel(out + std::size_t{k} * 4, AveragePixel(total, halfUnit, scale, swapRedBlue));
        first = last;
        head = 256 - tail;
    }
}

void DimgBoxTotalsStart(std::uint32_t* totals, const std::uint8_t* row, std::uint32_t pixels, std::uint32_t weight)
{
    // The lambda ignores the old totals, so the buffer needs no clearing before a column box
    // starts.
    ForEachTotal(totals, row, pixels, Weight16(weight), true, [](__m128i, __m128i v) { return v; });
}

void DimgBoxTotalsAdd(std::uint32_t* totals, const std::uint8_t* row, std::uint32_t pixels)
{
    // weighted is false, so the weight of 256 is never multiplied in.
    ForEachTotal(totals, row, pixels, Weight16(256), false, [](__m128i t, __m128i v) { return _mm_add_epi32(t, v); });
}

void DimgBoxTotalsAddWeighted(std::uint32_t* totals, const std::uint8_t* row, std::uint32_t pixels,
                              std::uint32_t weight)
{
    ForEachTotal(totals, row, pixels, Weight16(weight), true, [](__m128i t, __m128i v) { return _mm_add_epi32(t, v); });
}

void DimgBoxTotalsAverage(std::uint8_t* out, const std::uint32_t* totals, std::uint32_t pixels,
                          const DimgBoxTable& boxes, bool swapRedBlue)
{
    const __m128d halfUnit = _mm_set1_pd(DimgBoxTable::kHalfUnit);
    const __m128d scale = _mm_set1_pd(boxes.Scale());
    for (std::uint32_t x = 0; x < pixels; ++x) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(totals + std::size_t{x} * 4));
        StorePixel(out + std::size_t{x} * 4, AveragePixel(t, halfUnit, scale, swapRedBlue));
    }
}
