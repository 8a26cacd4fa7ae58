#include "mp3_writer.h"

#include "sound/mp3/layer3_huffman_codes.h"

#include <algorithm>
#include <array>

namespace mp3_test {

void BitWriter::Put(uint32_t value, int bits)
{
    // Writes the most significant bit first, starting a new zero byte whenever the bit count
    // reaches a byte boundary.
    for (int b = bits - 1; b >= 0; --b) {
        if (bits_ % 8 == 0) {
            bytes_.push_back(0);
        }
        if ((value >> b) & 1) {
            bytes_.back() = static_cast<uint8_t>(bytes_.back() | (0x80 >> (bits_ % 8)));
        }
        ++bits_;
    }
}

void BitWriter::PadTo(size_t bytes)
{
    // Never shrinks the buffer: it zero-fills up to `bytes` and moves the bit count to the end, so
    // a later Put starts on a fresh byte.
    bytes_.resize(std::max(bytes_.size(), bytes), 0);
    bits_ = bytes_.size() * 8;
}

void SetBits(std::vector<uint8_t>& data, size_t at, int bits, uint32_t value)
{
    // Overwrites `bits` bits starting at bit `at`, counted from the first byte's top bit, most
    // significant first; data must already cover them.
    for (int b = 0; b < bits; ++b) {
        const size_t bit = at + static_cast<size_t>(b);
        const auto mask = static_cast<uint8_t>(0x80 >> (bit % 8));
        if ((value >> (bits - 1 - b)) & 1) {
            data[bit / 8] = static_cast<uint8_t>(data[bit / 8] | mask);
        } else {
            data[bit / 8] = static_cast<uint8_t>(data[bit / 8] & ~mask);
        }
    }
}

std::vector<uint8_t> Layer1Frame(const Layer1Options& options, std::mt19937& random)
{
    static const int kKbps[15] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
    static const int kRates[3] = {44100, 48000, 32000};
    const int channels = options.mode == 3 ? 1 : 2;
    const int modeExtension = options.mode == 1 ? static_cast<int>(random() % 4) : 0;
    // Joint stereo shares the subbands from bound upward: mode extension 0 gives bound 4 and 3
    // gives 16, and all other modes use all 32 subbands.
    const int bound = options.mode == 1 ? 4 * (modeExtension + 1) : 32;
    const size_t frameBytes =
        static_cast<size_t>(kKbps[options.bitRateIndex] * 12000 / kRates[options.samplingRateIndex] * 4);

    int allocation[2][32] = {};
    for (int sb = 0; sb < 32; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            // The top subband stays empty: the decoder never decodes it.
            const int value = sb == 31 ? 0 : static_cast<int>(random() % (options.maxAllocation + 1));
            // Above the bound, channel 1 copies channel 0, since only one allocation is sent
            // there.
            allocation[ch][sb] = (ch == 1 && sb >= bound) ? allocation[0][sb] : value;
        }
    }
    // Lower allocations until the frame holds its bits.
    auto bitsNeeded = [&] {
        // Counts the 32-bit header and four allocation bits per subband and channel. It adds six
        // scale-factor bits for each channel with a non-zero allocation, and 12 samples of
        // allocation + 1 bits, counted once above the bound.
        size_t bits = 32 + 4 * 32 * static_cast<size_t>(channels);
        for (int sb = 0; sb < 32; ++sb) {
            for (int ch = 0; ch < channels; ++ch) {
                if (allocation[ch][sb] != 0) {
                    bits += 6;
                    if (ch == 0 || sb < bound) {
                        bits += 12 * static_cast<size_t>(allocation[ch][sb] + 1);
                    }
                }
            }
        }
        return bits;
    };
    while (bitsNeeded() > frameBytes * 8) {
        // Decrements the first largest allocation found, then re-copies the shared subbands so
        // channel 1 matches channel 0 above the bound again.
        int* largest = &allocation[0][0];
        for (int ch = 0; ch < channels; ++ch) {
            for (int sb = 0; sb < 32; ++sb) {
                if (allocation[ch][sb] > *largest) {
                    largest = &allocation[ch][sb];
                }
            }
        }
        --*largest;
        for (int sb = bound; sb < 32 && channels == 2; ++sb) {
            allocation[1][sb] = allocation[0][sb];
        }
    }

    BitWriter writer;
    writer.Put(0xFFF, 12);
    writer.Put(1, 1);   // MPEG-1
    writer.Put(3, 2);   // Layer I
    writer.Put(1, 1);   // no CRC
    writer.Put(static_cast<uint32_t>(options.bitRateIndex), 4);
    writer.Put(static_cast<uint32_t>(options.samplingRateIndex), 2);
    writer.Put(0, 2);   // padding, private
    writer.Put(static_cast<uint32_t>(options.mode), 2);
    writer.Put(static_cast<uint32_t>(modeExtension), 2);
    writer.Put(0, 4);
    for (int sb = 0; sb < 32; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (ch == 0 || sb < bound) {
                writer.Put(static_cast<uint32_t>(allocation[ch][sb]), 4);
            }
        }
    }
    for (int sb = 0; sb < 32; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (allocation[ch][sb] != 0) {
                // Scale-factor indexes from 18 to 47.
                writer.Put(18 + random() % 30, 6);
            }
        }
    }
    for (int s = 0; s < 12; ++s) {
        for (int sb = 0; sb < 32; ++sb) {
            for (int ch = 0; ch < channels; ++ch) {
                // Samples are ordered by sample, then subband, then channel. Allocation n codes n
                // + 1 bits, and the modulus 2^(n+1) - 1 leaves out the all-ones code: 0 to 6 for n
                // = 2.
                const int n = allocation[ch][sb];
                if (n != 0 && (ch == 0 || sb < bound)) {
                    // All ones is not a valid sample code.
                    writer.Put(static_cast<uint32_t>(random() % ((2u << n) - 1)), n + 1);
                }
            }
        }
    }
    // Zero-fills to the frame size, so every unused bit is zero.
    writer.PadTo(frameBytes);
    return writer.Bytes();
}

std::vector<uint8_t> SilentLayer3Frame(int bitRateIndex, int padding, int mainDataBegin)
{
    static const int kKbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    // Index 9 gives 128 * 144000 / 44100 = 417 bytes, and padding adds one.
    const size_t frameBytes = static_cast<size_t>(kKbps[bitRateIndex] * 144000 / 44100 + padding);
    BitWriter writer;
    // Sync, MPEG-1, Layer III, no CRC.
    writer.Put(0xFFFB, 16);
    writer.Put(static_cast<uint32_t>(bitRateIndex), 4);
    writer.Put(0, 2);   // 44100 Hz
    writer.Put(static_cast<uint32_t>(padding), 1);
    writer.Put(0, 1);
    writer.Put(3, 2);   // mono
    writer.Put(0, 6);
    writer.Put(static_cast<uint32_t>(mainDataBegin), 9);
    // Every side-information bit after main-data begin is zero, so both granules have a part 2 and
    // 3 length of zero.
    writer.PadTo(frameBytes);
    return writer.Bytes();
}

namespace {

// Band edges of MPEG-1 at 44100 Hz, in lines (long) and in lines per window (short).
constexpr int kLongEdges[23] = {0,   4,   8,   12,  16,  20,  24,  30,  36,  44,  52, 62,
                                74,  90,  110, 134, 162, 196, 238, 288, 342, 418, 576};
// Short edges times three give the lines through a band in stream order. kLongEdges[8] = 36 = 3 *
// kShortEdges[3], which matches mixed blocks switching to short band 3 after 8 long bands.
constexpr int kShortEdges[14] = {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192};
// Scale-factor lengths by scale-factor compression: bands 0-10 (short 0-5), bands 11-20 (short 6-11).
constexpr int kLength1[16] = {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
// Compression 15 gives 4-bit and 3-bit fields, so the largest position is 15 in the low bands and
// 7 in the high ones.
constexpr int kLength2[16] = {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3};
constexpr int kMixedLongBands = 8;

struct GranuleChannel {
    // part23Length is measured in bits once this granule-channel's main data has been written.
    int part23Length = 0;
    int bigValues = 0;
    int globalGain = 0;
    int compress = 0;
    int subBlockGain[3] = {};
    int preflag = 0;
    int scaleFactorScale = 0;
};

// Scale-factor slots in the order they are written, with their lengths.
std::vector<std::pair<int, int>> ScaleFactorSlots(Layer3Blocks blocks, int compress)
{
    // Long blocks give 21 slots. Short blocks give bands 0-11, each three times, once per window.
    // Mixed blocks give long bands 0-7 and then short bands 3-11, 8 + 27 = 35 slots.
    std::vector<std::pair<int, int>> slots;   // {band, length}; short bands count from 100
    const int length1 = kLength1[compress];
    const int length2 = kLength2[compress];
    if (blocks == Layer3Blocks::Long) {
        for (int band = 0; band < 21; ++band) {
            slots.push_back({band, band < 11 ? length1 : length2});
        }
        return slots;
    }
    int firstShort = 0;
    if (blocks == Layer3Blocks::Mixed) {
        for (int band = 0; band < kMixedLongBands; ++band) {
            slots.push_back({band, length1});
        }
        firstShort = 3;
    }
    for (int band = firstShort; band < 12; ++band) {
        for (int window = 0; window < 3; ++window) {
            slots.push_back({100 + band, band < 6 ? length1 : length2});
        }
    }
    return slots;
}

// Lines of the stream order that end after band `band`: long bands count
// whole lines, short bands all three windows.
int LinesThrough(Layer3Blocks blocks, int band)
{
    // Short band 5 ends at 3 * 22 = 66.
    return blocks == Layer3Blocks::Long ? kLongEdges[band] : 3 * kShortEdges[band];
}

// Start of the band that ends at `end`.
int LastBandStart(int end)
{
    // end must be a non-zero entry of kLongEdges: 36 gives 30.
    return *(std::find(std::begin(kLongEdges), std::end(kLongEdges), end) - 1);
}

int LastShortBandStart(int end)
{
    return *(std::find(std::begin(kShortEdges), std::end(kShortEdges), end) - 1);
}

// Tables 4 and 14 do not exist: a region that names them holds no code words.
bool CodesValues(int table)
{
    return table != 4 && table != 14;
}

// Region of line `line` of a long block; a region end past the last band
// stops at the spectrum's end.
int LongRegion(const Layer3StereoOptions& options, int line)
{
    const int end0 = kLongEdges[std::min(options.regionCount[0] + 1, 22)];
    const int end1 = kLongEdges[std::min(options.regionCount[0] + options.regionCount[1] + 2, 22)];
    return line < end0 ? 0 : line < end1 ? 1 : 2;
}

} // namespace

std::vector<uint8_t> JointStereoLayer3Frame(const Layer3StereoOptions& options, std::mt19937& random)
{
    constexpr int kBitRateIndex = 14;
    // 320 * 144000 / 44100 = 1044 bytes, of which 4 of header and 32 of stereo side information
    // precede the main data.
    constexpr size_t kFrameBytes = 320 * 144000 / 44100;
    constexpr size_t kSideInfoEnd = 4 + 32;
    const bool intensity = (options.modeExtension & 1) != 0;
    // Inclusive range drawn from the caller's generator.
    auto uniform = [&](int low, int high) { return low + static_cast<int>(random() % static_cast<uint32_t>(high - low + 1)); };

    GranuleChannel side[2][2];
    BitWriter main;
    for (int gr = 0; gr < 2; ++gr) {
        const Layer3Blocks blocks = options.blocks[gr];
        const bool isLong = blocks == Layer3Blocks::Long;
        // The first channel reaches far up; the second stops early.
        const int leftEnd = isLong ? LinesThrough(blocks, uniform(15, 21)) : LinesThrough(blocks, uniform(8, 11));
        // Channel 1 always stops below channel 0: long bands 3-14 against 15-21 (edges up to 110
        // against at least 134), and short bands 1-7 against 8-11.
        const int rightEnd = isLong ? LinesThrough(blocks, uniform(3, 14)) : LinesThrough(blocks, uniform(1, 7));
        for (int ch = 0; ch < 2; ++ch) {
            GranuleChannel& info = side[gr][ch];
            const size_t start = main.BitCount();
            info.globalGain = uniform(162, 172);
            // With intensity on, channel 1 uses compression 15, so its positions get the widest
            // fields.
            info.compress = ch == 1 && intensity ? 15 : uniform(0, 15);
            info.preflag = isLong ? uniform(0, 1) : 0;
            info.scaleFactorScale = uniform(0, 1);
            for (int& gain : info.subBlockGain) {
                gain = isLong ? 0 : uniform(0, 2);
            }
            const int end = ch == 0 ? leftEnd : rightEnd;
            for (const auto& [band, length] : ScaleFactorSlots(blocks, info.compress)) {
                // A slot holds an intensity position when its band starts at or above channel 1's
                // end.
                const bool position = ch == 1 && intensity &&
                    (band >= 100 ? LinesThrough(blocks, band - 100) >= end : kLongEdges[band] >= end);
                const int largest = (1 << length) - 1;
                int value = 0;
                if (!position) {
                    value = uniform(0, largest);
                } else if (options.intensityPosition < 0) {
                    // Random positions can include 7, and a requested position above a field's
                    // maximum is clamped to that maximum.
                    value = uniform(0, std::min(7, largest));
                } else {
                    value = std::min(options.intensityPosition, largest);
                }
                main.Put(static_cast<uint32_t>(value), length);
            }
            // The last band is non-zero throughout, so that the second
            // channel's spectrum ends exactly at `end` in every window.
            const int lastBand = ch == 0 ? 0 : isLong ? LastBandStart(end) : 3 * LastShortBandStart(end / 3);
            std::vector<int> values(static_cast<size_t>(end));
            for (int i = 0; i < end; ++i) {
                const int roll = uniform(0, 9);
                // Otherwise 40% of lines are zero, 40% are 1-3 and 20% are 4-15; 15 is the largest
                // value in the 16 x 16 table.
                values[static_cast<size_t>(i)] = i >= lastBand && ch == 1 ? uniform(1, 3)
                    : roll < 4                                             ? 0
                    : roll < 8                                             ? uniform(1, 3)
                                                                           : uniform(4, 15);
                // Lines in a region naming table 4 or 14 are forced to zero and get no code words
                // below.
                if (isLong && !CodesValues(options.tableSelect[LongRegion(options, i)])) {
                    values[static_cast<size_t>(i)] = 0;
                }
            }
            // Table 15: pairs of values 0 to 15, each non-zero value followed by its sign.
            info.bigValues = end / 2;
            for (int i = 0; i < end; i += 2) {
                if (isLong && !CodesValues(options.tableSelect[LongRegion(options, i)])) {
                    continue;
                }
                const int x = values[static_cast<size_t>(i)];
                const int y = values[static_cast<size_t>(i) + 1];
                const mpeg_audio::HuffmanCodeWord& word = mpeg_audio::kHuffmanCodes15[x * 16 + y];
                main.Put(word.code, word.length);
                for (int value : {x, y}) {
                    if (value != 0) {
                        main.Put(uniform(0, 1), 1);
                    }
                }
            }
            info.part23Length = static_cast<int>(main.BitCount() - start);
        }
    }
    // Returns empty when the main data would overflow the frame; callers treat this as a frame
    // that does not fit.
    if (kSideInfoEnd + (main.BitCount() + 7) / 8 > kFrameBytes) {
        return {};
    }

    BitWriter frame;
    frame.Put(0xFFFB, 16);
    frame.Put(kBitRateIndex, 4);
    frame.Put(0, 4);    // 44100 Hz, no padding, private bit
    frame.Put(1, 2);    // joint stereo
    frame.Put(static_cast<uint32_t>(options.modeExtension), 2);
    frame.Put(0, 4);
    frame.Put(0, 9);    // main-data begin
    frame.Put(0, 3);
    frame.Put(0, 8);    // no scale-factor reuse
    for (int gr = 0; gr < 2; ++gr) {
        const Layer3Blocks blocks = options.blocks[gr];
        for (int ch = 0; ch < 2; ++ch) {
            const GranuleChannel& info = side[gr][ch];
            // Each block takes 12 + 9 + 8 + 4 + 23 + 3 = 59 bits, whether its blocks are long or
            // short.
            frame.Put(static_cast<uint32_t>(info.part23Length), 12);
            frame.Put(static_cast<uint32_t>(info.bigValues), 9);
            frame.Put(static_cast<uint32_t>(info.globalGain), 8);
            frame.Put(static_cast<uint32_t>(info.compress), 4);
            if (blocks == Layer3Blocks::Long) {
                frame.Put(0, 1);
                for (int table : options.tableSelect) {
                    frame.Put(static_cast<uint32_t>(table), 5);
                }
                frame.Put(static_cast<uint32_t>(options.regionCount[0]), 4);
                frame.Put(static_cast<uint32_t>(options.regionCount[1]), 3);
            } else {
                frame.Put(1, 1);
                frame.Put(2, 2);    // short windows
                frame.Put(blocks == Layer3Blocks::Mixed ? 1 : 0, 1);
                // Short and mixed blocks use table 15 in both regions.
                frame.Put(15, 5);
                frame.Put(15, 5);
                for (int gain : info.subBlockGain) {
                    frame.Put(static_cast<uint32_t>(gain), 3);
                }
            }
            frame.Put(static_cast<uint32_t>(info.preflag), 1);
            frame.Put(static_cast<uint32_t>(info.scaleFactorScale), 1);
            frame.Put(0, 1);    // count-1 table A (no quadruples are written)
        }
    }
    std::vector<uint8_t> bytes = frame.Bytes();
    const std::vector<uint8_t>& data = main.Bytes();
    bytes.insert(bytes.end(), data.begin(), data.end());
    // Zero-fills to 1044 bytes; with main-data begin 0, the main data starts right after the side
    // information.
    bytes.resize(kFrameBytes, 0);
    return bytes;
}

} // namespace mp3_test
