/*
 * Builds multi-level Huffman lookup tables from the code words at compile time, then uses them to
 * decode the spectral lines of one channel and granule. Build sizes a root table of 2^rootBits
 * entries, and FillTable appends a sub-table of at most six index bits behind every prefix that
 * longer codes share; Trim keeps only the entries in use. DecodeHuffman decodes the three
 * big-value regions through kPairTables, adding linbits and signs, then decodes count-1 quadruples
 * until the data or the line limit ends, and zeroes the remaining lines up to 576.
 */
#include "sound/mp3/layer3_huffman.h"

#include "sound/mp3/layer3_huffman_codes.h"

#include <array>
#include <cstddef>

// Lookup tables indexed by the next bits of the stream, built at compile
// time from the code words. An entry is either a leaf (bit 15 clear: the
// decoded value in bits 0-7, the bits to consume in bits 8-12) or a link to a
// sub-table (bit 15 set: its offset in bits 0-10, its index width in bits
// 11-14) for codes longer than the current table's index.

namespace mpeg_audio {
namespace {

// Scratch size for a build; the static_assert in the macro separately bounds the used size by the
// 11-bit offset field.
constexpr int kMaxLookup = 4096;
// Remaining code length beyond this many bits gets another level of sub-table.
constexpr int kSubTableBits = 6;

struct LookupBuild {
    std::array<uint16_t, kMaxLookup> entries{};
    int size = 0;
};

// Value of code word i: (x << 4) | y for pair tables of width n, i for the
// quadruple table (n == 0).
constexpr uint16_t SymbolOf(int i, int n)
{
    // For n = 4 and i = 6 this gives x = 1 and y = 2, so 0x12; with n = 16, i = 255 gives 0xFF,
    // which still fits the 8-bit value field.
    return n == 0 ? static_cast<uint16_t>(i) : static_cast<uint16_t>(((i / n) << 4) | (i % n));
}

template <size_t Count>
constexpr void FillTable(LookupBuild& build, const HuffmanCodeWord (&words)[Count], int n, uint32_t prefix,
                         int prefixLength, int bits, int at)
{
    // Each index extends the path by `bits` bits. A code no longer than the path whose top bits
    // match becomes a leaf. Codes of at most prefixLength bits are skipped because they would
    // already have matched at a shallower level.
    for (uint32_t index = 0; index < (1u << bits); ++index) {
        const uint32_t path = (prefix << bits) | index;
        const int pathLength = prefixLength + bits;
        int longest = 0;
        bool leaf = false;
        for (size_t i = 0; i < Count; ++i) {
            const int length = words[i].length;
            if (length <= prefixLength) {
                continue;
            }
            if (length <= pathLength) {
                if ((path >> (pathLength - length)) == static_cast<uint32_t>(words[i].code)) {
                    build.entries[at + index] = static_cast<uint16_t>(
                        SymbolOf(static_cast<int>(i), n) | ((length - prefixLength) << 8));
                    leaf = true;
                    break;
                }
            } else if (static_cast<uint32_t>(words[i].code >> (length - pathLength)) == path) {
                longest = length > longest ? length : longest;
            }
        }
        // A path that no code word starts with keeps its zero default.
        if (leaf || longest == 0) {
            continue;
        }
        // For example, longest 10 at pathLength 6 gives a 4-bit sub-table, while longest 15 at
        // pathLength 8 is capped at 6 bits and needs a further level.
        const int subBits = longest - pathLength < kSubTableBits ? longest - pathLength : kSubTableBits;
        const int subAt = build.size;
        // Space is reserved before recursing, so nested sub-tables are appended after this one and
        // offsets stay relative to the start of the table.
        build.size += 1 << subBits;
        build.entries[at + index] = static_cast<uint16_t>(0x8000 | (subBits << 11) | subAt);
        FillTable(build, words, n, path, pathLength, subBits, subAt);
    }
}

template <size_t Count>
constexpr LookupBuild Build(const HuffmanCodeWord (&words)[Count], int n, int rootBits)
{
    LookupBuild build;
    // The root occupies entries 0 to 2^rootBits - 1, and sub-tables follow it.
    build.size = 1 << rootBits;
    FillTable(build, words, n, 0, 0, rootBits, 0);
    return build;
}

template <int Size>
constexpr std::array<uint16_t, Size> Trim(const LookupBuild& build)
{
    std::array<uint16_t, Size> trimmed{};
    for (int i = 0; i < Size; ++i) {
        trimmed[i] = build.entries[i];
    }
    return trimmed;
}

// The used size of the constexpr build becomes the array length of the trimmed table.
#define FACEOFF_HUFFMAN_LOOKUP(name, words, n, root)                 \
    constexpr LookupBuild name##Build = Build(words, n, root);       \
    constexpr auto name = Trim<name##Build.size>(name##Build);       \
    static_assert(name##Build.size < 2048, "lookup offsets need 11 bits")

FACEOFF_HUFFMAN_LOOKUP(kLookup1, kHuffmanCodes1, 2, 3);
FACEOFF_HUFFMAN_LOOKUP(kLookup2, kHuffmanCodes2, 3, 6);
FACEOFF_HUFFMAN_LOOKUP(kLookup3, kHuffmanCodes3, 3, 6);
FACEOFF_HUFFMAN_LOOKUP(kLookup5, kHuffmanCodes5, 4, 6);
FACEOFF_HUFFMAN_LOOKUP(kLookup6, kHuffmanCodes6, 4, 6);
FACEOFF_HUFFMAN_LOOKUP(kLookup7, kHuffmanCodes7, 6, 7);
FACEOFF_HUFFMAN_LOOKUP(kLookup8, kHuffmanCodes8, 6, 7);
FACEOFF_HUFFMAN_LOOKUP(kLookup9, kHuffmanCodes9, 6, 7);
FACEOFF_HUFFMAN_LOOKUP(kLookup10, kHuffmanCodes10, 8, 8);
FACEOFF_HUFFMAN_LOOKUP(kLookup11, kHuffmanCodes11, 8, 8);
FACEOFF_HUFFMAN_LOOKUP(kLookup12, kHuffmanCodes12, 8, 8);
FACEOFF_HUFFMAN_LOOKUP(kLookup13, kHuffmanCodes13, 16, 8);
FACEOFF_HUFFMAN_LOOKUP(kLookup15, kHuffmanCodes15, 16, 8);
FACEOFF_HUFFMAN_LOOKUP(kLookup16, kHuffmanCodes16, 16, 8);
FACEOFF_HUFFMAN_LOOKUP(kLookup24, kHuffmanCodes24, 16, 8);
FACEOFF_HUFFMAN_LOOKUP(kLookupQuadA, kQuadCodesA, 0, 6);

#undef FACEOFF_HUFFMAN_LOOKUP

struct PairTable {
    const uint16_t* lookup;   // null: the table does not exist or codes nothing
    int rootBits;
    int linBits;
};

// Indexed by table select. Null entries (0, 4 and 14) make their region all zero. Tables 16-23
// share one lookup, as do 24-31, and differ only in linBits.
constexpr PairTable kPairTables[32] = {
    {nullptr, 0, 0},
    {kLookup1.data(), 3, 0},
    {kLookup2.data(), 6, 0},
    {kLookup3.data(), 6, 0},
    {nullptr, 0, 0},
    {kLookup5.data(), 6, 0},
    {kLookup6.data(), 6, 0},
    {kLookup7.data(), 7, 0},
    {kLookup8.data(), 7, 0},
    {kLookup9.data(), 7, 0},
    {kLookup10.data(), 8, 0},
    {kLookup11.data(), 8, 0},
    {kLookup12.data(), 8, 0},
    {kLookup13.data(), 8, 0},
    {nullptr, 0, 0},
    {kLookup15.data(), 8, 0},
    {kLookup16.data(), 8, 1},
    {kLookup16.data(), 8, 2},
    {kLookup16.data(), 8, 3},
    {kLookup16.data(), 8, 4},
    {kLookup16.data(), 8, 6},
    {kLookup16.data(), 8, 8},
    {kLookup16.data(), 8, 10},
    {kLookup16.data(), 8, 13},
    {kLookup24.data(), 8, 4},
    {kLookup24.data(), 8, 5},
    {kLookup24.data(), 8, 6},
    {kLookup24.data(), 8, 7},
    {kLookup24.data(), 8, 8},
    {kLookup24.data(), 8, 9},
    {kLookup24.data(), 8, 11},
    {kLookup24.data(), 8, 13},
};

inline int DecodeSymbol(BitReader& reader, const uint16_t* lookup, int rootBits)
{
    const uint16_t* table = lookup;
    int bits = rootBits;
    for (;;) {
        // Peeks at least as many bits as the leaf needs, but a leaf skips only its own length.
        const uint16_t entry = table[reader.Peek(bits)];
        if ((entry & 0x8000) == 0) {
            reader.Skip((entry >> 8) & 31);
            return entry & 0xFF;
        }
        // A link consumes its whole index width before moving to the sub-table.
        reader.Skip(static_cast<size_t>(bits));
        table = lookup + (entry & 0x7FF);
        bits = (entry >> 11) & 15;
    }
}

inline int32_t WithSign(BitReader& reader, int32_t value)
{
    // The sign bit is present only for non-zero values.
    if (value != 0 && reader.Read(1)) {
        return -value;
    }
    return value;
}

} // namespace

int DecodeHuffman(BitReader& reader, size_t endBit, const HuffmanRegions& regions, int32_t* lines)
{
    int line = 0;
    int lastNonZero = 0;
    for (int region = 0; region < 3; ++region) {
        // Region ends are clipped to lineLimit.
        const int end = regions.regionEnd[region] < regions.lineLimit ? regions.regionEnd[region]
                                                                      : regions.lineLimit;
        const PairTable& table = kPairTables[regions.tableSelect[region]];
        if (table.lookup == nullptr) {
            for (; line < end; ++line) {
                lines[line] = 0;
            }
            continue;
        }
        for (; line < end; line += 2) {
            const int symbol = DecodeSymbol(reader, table.lookup, table.rootBits);
            int32_t x = symbol >> 4;
            int32_t y = symbol & 15;
            // A 15 is an escape: linBits more bits are added before the sign bit. This x value, x
            // sign, y value, y sign order follows the bitstream.
            if (table.linBits != 0 && x == 15) {
                x += static_cast<int32_t>(reader.Read(table.linBits));
            }
            x = WithSign(reader, x);
            if (table.linBits != 0 && y == 15) {
                y += static_cast<int32_t>(reader.Read(table.linBits));
            }
            y = WithSign(reader, y);
            lines[line] = x;
            lines[line + 1] = y;
            if ((x | y) != 0) {
                lastNonZero = line + 2;
            }
        }
        // The overrun check runs once per region, after all its pairs are decoded.
        if (reader.Position() > endBit) {
            return -1;
        }
    }

    // Count-1 region: quadruples until the data ends; a quadruple that
    // reads past the end is not part of the spectrum.
    while (line < regions.lineLimit && reader.Position() < endBit) {
        int value;
        if (regions.count1Table == 0) {
            value = DecodeSymbol(reader, kLookupQuadA.data(), 6);
        } else {
            // Table B reads four raw bits inverted, so bits 0000 give 15, meaning all four values
            // are magnitude 1.
            value = static_cast<int>(reader.Read(4)) ^ 15;
        }
        int32_t quad[4];
        for (int i = 0; i < 4; ++i) {
            // Bit 3 of the value is the first line of the quadruple.
            quad[i] = WithSign(reader, (value >> (3 - i)) & 1);
        }
        // An overrunning quadruple is dropped, but the reader is not moved back.
        if (reader.Position() > endBit) {
            break;
        }
        // lineLimit may cut a quadruple partway.
        for (int i = 0; i < 4 && line < regions.lineLimit; ++i, ++line) {
            lines[line] = quad[i];
            if (quad[i] != 0) {
                lastNonZero = line + 1;
            }
        }
    }
    // This zeroes everything after the last decoded line, whether decoding stopped at the line
    // limit or at the end of the data.
    for (int rest = line; rest < 576; ++rest) {
        lines[rest] = 0;
    }
    return lastNonZero;
}

} // namespace mpeg_audio
