/*
 * Checks the decoder's constant tables on their own. Every Huffman table listed in kTables must
 * form a complete prefix code, and the pair tables must hold width times width entries. The stored
 * half of the synthesis window must peak at tap 256 with known extreme values.
 */
#include "sound/mp3/layer3_huffman_codes.h"
#include "sound/mp3/synthesis_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using mpeg_audio::HuffmanCodeWord;

struct CodeTable {
    const char* name;
    std::span<const HuffmanCodeWord> words;
};

const CodeTable kTables[] = {
    {"1", mpeg_audio::kHuffmanCodes1},   {"2", mpeg_audio::kHuffmanCodes2},   {"3", mpeg_audio::kHuffmanCodes3},
    {"5", mpeg_audio::kHuffmanCodes5},   {"6", mpeg_audio::kHuffmanCodes6},   {"7", mpeg_audio::kHuffmanCodes7},
    {"8", mpeg_audio::kHuffmanCodes8},   {"9", mpeg_audio::kHuffmanCodes9},   {"10", mpeg_audio::kHuffmanCodes10},
    {"11", mpeg_audio::kHuffmanCodes11}, {"12", mpeg_audio::kHuffmanCodes12}, {"13", mpeg_audio::kHuffmanCodes13},
    {"15", mpeg_audio::kHuffmanCodes15}, {"16", mpeg_audio::kHuffmanCodes16}, {"24", mpeg_audio::kHuffmanCodes24},
    {"A", mpeg_audio::kQuadCodesA},
};

// A complete prefix code: the Kraft sum of its lengths is exactly 1, no code
// word is a prefix of another, and every code value fits its length.
TEST(MpegAudioTables, HuffmanCodesAreCompletePrefixCodes)
{
    for (const CodeTable& table : kTables) {
        SCOPED_TRACE(std::string("table ") + table.name);
        uint64_t kraft = 0;
        // Each word of length L adds 2^(32 - L), an integer for lengths up to 19, and a complete
        // code sums to exactly 2^32: lengths 1, 2 and 2 add 2^31 + 2^30 + 2^30.
        constexpr int kScale = 32;
        std::vector<std::string> words;
        for (const HuffmanCodeWord& word : table.words) {
            ASSERT_GE(word.length, 1);
            ASSERT_LE(word.length, 19);
            ASSERT_LT(word.code, 1u << word.length);
            kraft += uint64_t{1} << (kScale - word.length);
            std::string bits;
            for (int b = word.length - 1; b >= 0; --b) {
                bits.push_back((word.code >> b) & 1 ? '1' : '0');
            }
            words.push_back(bits);
        }
        EXPECT_EQ(kraft, uint64_t{1} << kScale);
        // After sorting, a word that is a prefix of another is directly followed by a word
        // starting with it, so comparing neighbours finds every prefix pair.
        std::sort(words.begin(), words.end());
        for (size_t i = 1; i < words.size(); ++i) {
            EXPECT_FALSE(words[i].starts_with(words[i - 1])) << words[i - 1] << " / " << words[i];
        }
    }
}

TEST(MpegAudioTables, PairTablesHaveSquareSizes)
{
    const std::pair<std::span<const HuffmanCodeWord>, size_t> sizes[] = {
        {mpeg_audio::kHuffmanCodes1, 2},   {mpeg_audio::kHuffmanCodes2, 3},   {mpeg_audio::kHuffmanCodes5, 4},
        {mpeg_audio::kHuffmanCodes7, 6},   {mpeg_audio::kHuffmanCodes10, 8},  {mpeg_audio::kHuffmanCodes13, 16},
        {mpeg_audio::kHuffmanCodes16, 16}, {mpeg_audio::kHuffmanCodes24, 16},
    };
    for (const auto& [words, width] : sizes) {
        // Pair tables are indexed x * width + y, as the writer does with width 16 for table 15.
        EXPECT_EQ(words.size(), width * width);
    }
}

TEST(MpegAudioTables, SynthesisWindowPeaksAtTheMiddleTap)
{
    const auto* begin = std::begin(mpeg_audio::kSynthesisWindowHalf);
    const auto* end = std::end(mpeg_audio::kSynthesisWindowHalf);
    // Window values are fixed point with 16 fraction bits, hence the division by 65536.
    const auto* largest = std::max_element(begin, end);
    EXPECT_EQ(largest - begin, 256);
    EXPECT_EQ(static_cast<double>(*largest) / 65536.0, 1.144989013671875);
    EXPECT_EQ(mpeg_audio::kSynthesisWindowHalf[0], 0);
    EXPECT_EQ(*std::min_element(begin, end), -74992);  // D[255] = -1.144287109
}

} // namespace
