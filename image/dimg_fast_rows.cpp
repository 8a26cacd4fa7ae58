/*
 * Three exported kernels each check processor support once and return 0 without AVX2; with it they
 * pick a byte-shuffle mask and call a kernel built for AVX2 alone. Each kernel works from pixel 0
 * in steps of whole vectors, never past width, and returns the pixels done. The expand and shuffle
 * kernels take 16 pixels a step, then one step of 8. The pack kernel takes 16 only.
 */
#include "image/dimg_fast_rows.h"

#include "image/dimg_kind.h"

#include <immintrin.h>

namespace {

// The static local is set on the first call only, so the processor query runs once and every later
// call reads the cached result.
bool HasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Lets these functions use AVX2 instructions while the rest of the file does not; they may only
// run after HasAvx2 returned true.
#define DIMG_AVX2 __attribute__((target("avx2")))

// Byte shuffle that spreads 3-byte pixels into 4-byte pixels with a zero
// fourth byte; R and B are the byte offsets of red and blue in the source
// pixel. The upper lane is loaded 8 bytes further on, so its pixels start at
// byte 4 of the lane.
template <char R, char B> DIMG_AVX2 __m256i Expand24Mask()
{
    constexpr char z = static_cast<char>(0x80);
    // An index with the top bit set makes the shuffle write 0, leaving byte 3 free for the alpha
    // OR. The shuffle works within each 128-bit lane, so upper-lane indices count from that lane's
    // start: pixel 4 sits at source byte 12, lane byte 4.
    return _mm256_setr_epi8(R, 1, B, z, 3 + R, 4, 3 + B, z, 6 + R, 7, 6 + B, z, 9 + R, 10, 9 + B, z,
                            4 + R, 5, 4 + B, z, 7 + R, 8, 7 + B, z, 10 + R, 11, 10 + B, z, 13 + R, 14, 13 + B, z);
}

DIMG_AVX2 __m256i Expand8(const std::uint8_t* src, __m256i mask, __m256i alphaBits)
{
    // Eight pixels are 24 bytes: bytes 0-15 feed the lower lane, 8-23 the upper.
    const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    // Bytes 8-23 end exactly at the last byte of pixel 7, so neither load reads past the 24 bytes
    // of the eight pixels.
    const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8));
    const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(lower), upper, 1);
    return _mm256_or_si256(_mm256_shuffle_epi8(pixels, mask), alphaBits);
}

DIMG_AVX2 std::uint32_t Expand24To32Avx2(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width,
                                         bool swapRedBlue, std::uint8_t alpha)
{
    const __m256i mask = swapRedBlue ? Expand24Mask<2, 0>() : Expand24Mask<0, 2>();
    // Shifted to bits 24-31, the alpha lands in byte 3 of each little-endian 32-bit pixel.
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(std::uint32_t{alpha} << 24));
    std::uint32_t k = 0;
    // Written as width - k so the test cannot wrap, since k never exceeds width. For width 21 the
    // loop does 16 pixels, the 8-pixel step does not run and 16 is returned.
    for (; width - k >= 16; k += 16) {
        const std::uint8_t* src = s + std::size_t{k} * 3;
        std::uint8_t* dst = d + std::size_t{k} * 4;
        const __m256i first = Expand8(src, mask, alphaBits);
        const __m256i second = Expand8(src + 24, mask, alphaBits);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), second);
    }
    for (; width - k >= 8; k += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + std::size_t{k} * 4),
                            Expand8(s + std::size_t{k} * 3, mask, alphaBits));
    }
    return k;
}

DIMG_AVX2 __m256i SwapRedBlueMask()
{
    // The same pattern in both lanes, because the shuffle indexes within a lane; bytes 0 and 2 of
    // each pixel trade places.
    return _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8,
                            11, 14, 13, 12, 15);
}

DIMG_AVX2 __m256i IdentityMask()
{
    return _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                            11, 12, 13, 14, 15);
}

// Eight pixels through the byte shuffle, with the alpha byte replaced when
// SetAlpha.
template <bool SetAlpha> DIMG_AVX2 void Shuffle8(std::uint8_t* d, const std::uint8_t* s, __m256i mask, __m256i alphaBits)
{
    __m256i out = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), mask);
    if constexpr (SetAlpha) {
        // Keeps bytes 0-2 of each pixel and ORs the caller's alpha into byte 3.
        out = _mm256_or_si256(_mm256_and_si256(out, _mm256_set1_epi32(0x00FFFFFF)), alphaBits);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
}

template <bool SetAlpha>
DIMG_AVX2 std::uint32_t Shuffle32Avx2(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, bool swapRedBlue,
                                      std::uint8_t alpha)
{
    const __m256i mask = swapRedBlue ? SwapRedBlueMask() : IdentityMask();
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(std::uint32_t{alpha} << 24));
    std::uint32_t k = 0;
    for (; width - k >= 16; k += 16) {
        Shuffle8<SetAlpha>(d + std::size_t{k} * 4, s + std::size_t{k} * 4, mask, alphaBits);
        Shuffle8<SetAlpha>(d + std::size_t{k} * 4 + 32, s + std::size_t{k} * 4 + 32, mask, alphaBits);
    }
    for (; width - k >= 8; k += 8) {
        Shuffle8<SetAlpha>(d + std::size_t{k} * 4, s + std::size_t{k} * 4, mask, alphaBits);
    }
    return k;
}

// One 16-bit field taken from a B, G, R, A word: (v >> Shift) & Mask.
template <int Shift, int Mask> DIMG_AVX2 __m256i Field(__m256i v)
{
    // After the shuffle each 32-bit lane holds B, G, R, A from low byte to high. For
    // DIMG_ARGB1555, red occupies bits 16-23; shifting by 9 and masking 0x7C00 keeps red's top
    // five bits (19-23) as bits 10-14.
    return _mm256_and_si256(_mm256_srli_epi32(v, Shift), _mm256_set1_epi32(Mask));
}

template <std::uint32_t WordKind> DIMG_AVX2 __m256i PackWords(__m256i v)
{
    if constexpr (WordKind == DIMG_RGB565) {
        return _mm256_or_si256(_mm256_or_si256(Field<3, 0x001F>(v), Field<5, 0x07C0>(v)), Field<8, 0xF800>(v));
    } else if constexpr (WordKind == DIMG_ARGB1555) {
        return _mm256_or_si256(_mm256_or_si256(Field<3, 0x001F>(v), Field<6, 0x03E0>(v)),
                               _mm256_or_si256(Field<9, 0x7C00>(v), Field<16, 0x8000>(v)));
    } else {
        return _mm256_or_si256(_mm256_or_si256(Field<4, 0x000F>(v), Field<8, 0x00F0>(v)),
                               _mm256_or_si256(Field<12, 0x0F00>(v), Field<16, 0xF000>(v)));
    }
}

template <std::uint32_t WordKind>
DIMG_AVX2 std::uint32_t Pack32To16Avx2(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, bool redFirst)
{
    const __m256i toBgra = redFirst ? SwapRedBlueMask() : IdentityMask();
    std::uint32_t k = 0;
    // No 8-pixel step follows, so up to 15 pixels are left to the caller.
    for (; width - k >= 16; k += 16) {
        const std::uint8_t* src = s + std::size_t{k} * 4;
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32));
        // Every packed field fits in 16 bits, so the saturating pack below never clamps a value.
        const __m256i a = PackWords<WordKind>(_mm256_shuffle_epi8(first, toBgra));
        const __m256i b = PackWords<WordKind>(_mm256_shuffle_epi8(second, toBgra));
        // packus interleaves the 128-bit lanes; the permute puts the pixels back in order.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + std::size_t{k} * 2), words);
    }
    return k;
}

#undef DIMG_AVX2

} // namespace

std::uint32_t DimgFastExpand24To32(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, bool swapRedBlue,
                                   std::uint8_t alpha)
{
    // Without AVX2 nothing is converted and the caller handles the whole row.
    return HasAvx2() ? Expand24To32Avx2(d, s, width, swapRedBlue, alpha) : 0;
}

std::uint32_t DimgFastShuffle32(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, bool swapRedBlue,
                                bool setAlpha, std::uint8_t alpha)
{
    if (!HasAvx2()) {
        return 0;
    }
    // The run-time flag picks a compile-time instance, so the inner loop has no alpha branch.
    return setAlpha ? Shuffle32Avx2<true>(d, s, width, swapRedBlue, alpha)
                    : Shuffle32Avx2<false>(d, s, width, swapRedBlue, alpha);
}

std::uint32_t DimgFastPack32To16(std::uint8_t* d, const std::uint8_t* s, std::uint32_t width, std::uint32_t wordKind,
                                 bool redFirst)
{
    if (!HasAvx2()) {
        return 0;
    }
    switch (wordKind) {
    case DIMG_ARGB1555:
        return Pack32To16Avx2<DIMG_ARGB1555>(d, s, width, redFirst);
    case DIMG_ARGB4444:
        return Pack32To16Avx2<DIMG_ARGB4444>(d, s, width, redFirst);
    default:
        // Any wordKind other than the two above, valid or not, is packed as DIMG_RGB565.
        return Pack32To16Avx2<DIMG_RGB565>(d, s, width, redFirst);
    }
}
