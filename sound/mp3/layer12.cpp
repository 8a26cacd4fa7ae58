// Layers I and II: bit allocation, scale factors and sample unpacking into
// lines of 32 subband samples, one set of lines per synthesised channel,
// then the synthesis.

#include "sound/mp3/bit_reader.h"
#include "sound/mp3/decoder_internal.h"

#include <algorithm>
#include <cmath>

namespace mpeg_audio {
namespace {

// Floats from the first channel's lines to the second's: room for the 36
// lines of a Layer II frame.
constexpr int kChannelLines = 36 * 32;

// Layer II quantisation classes 1..17: levels and bits of a plain sample.
constexpr int32_t kClassLevels[18] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191,
                                      16383, 32767, 65535};
// For classes 1, 2 and 4 these are the bits of one code that holds three samples (5, 7 and 10);
// for the other classes they are the bits of each sample.
constexpr int8_t kClassBits[18] = {0, 5, 7, 3, 10, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Four groups of consecutive subbands; the sum of counts is the number of subbands the table
// codes.
struct AllocationTable {
    int8_t counts[4];           // subbands per group, read with 4, 4, 3 and 2 bits
    int8_t classes[4][16];      // quantisation class by allocation value, per group
};

constexpr int kAllocationBits[4] = {4, 4, 3, 2};

// The standard's Layer II allocation tables: MPEG-1 B.2a to B.2d, then the
// one of the lower sampling rates.
constexpr AllocationTable kAllocationTables[5] = {
    {{3, 8, 12, 4},
     {{0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17},
      {0, 1, 2, 3, 4, 5, 6, 17},
      {0, 1, 2, 17}}},
    {{3, 8, 12, 7},
     {{0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17},
      {0, 1, 2, 3, 4, 5, 6, 17},
      {0, 1, 2, 17}}},
    {{2, 0, 6, 0},
     {{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
      {},
      {0, 1, 2, 4, 5, 6, 7, 8},
      {}}},
    {{2, 0, 10, 0},
     {{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
      {},
      {0, 1, 2, 4, 5, 6, 7, 8},
      {}}},
    {{4, 0, 7, 19},
     {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
      {},
      {0, 1, 2, 4, 5, 6, 7, 8},
      {0, 1, 2, 4}}},
};

// The Layer II table for a frame, or -1 for a mode and bit rate that the
// standard does not allow together.
int SelectLayer2Table(const MpegAudioHeader& header)
{
    // Every non-MPEG-1 frame uses the last table, which codes 4 + 7 + 19 = 30 subbands.
    if (header.version != 1) {
        return 4;
    }
    const int kbps = BitRateKbps(1, 2, header.bitRateIndex);
    int perChannel = kbps;
    if (header.mode == kMpegModeMono) {
        if (kbps > 192) {
            return -1;
        }
    } else {
        if (kbps == 32 || kbps == 48 || kbps == 56 || kbps == 80) {
            return -1;
        }
        perChannel = kbps / 2;
    }
    // The choice goes by bit rate per channel: stereo at 192 kbit/s is 96 per channel, which gives
    // table 1 at 44.1 kHz (index 0) and table 0 at 48 kHz (index 1).
    if (perChannel <= 48) {
        return header.samplingRateIndex == 2 ? 3 : 2;
    }
    if (perChannel <= 80) {
        return 0;
    }
    return header.samplingRateIndex == 1 ? 0 : 1;
}

// Subbands (per channel) from which the two channels share their samples.
int JointBound(const MpegAudioHeader& header, int subbands)
{
    if (header.mode != kMpegModeJointStereo) {
        return subbands;
    }
    // Stereo intensity starts at 4, 8, 12 or 16 subbands for mode extension 0..3, but never past
    // the table's subbands.
    return std::min(4 * (header.modeExtension + 1), subbands);
}

// Writes one subband sample of each channel into a line as the output asks:
// both channels, or one channel (mixed or picked) in the first channel's line.
struct LineWriter {
    int channels;           // stream channels
    uint32_t option;        // output channel bits
    int subbands;           // subbands kept

    void Put(float* line, int sb, float first, float second) const
    {
        // Subbands beyond the kept limit are dropped after their bits were read, so the reader
        // stays in step; their lines keep the zero that ClearLines wrote.
        if (sb >= subbands) {
            return;
        }
        if (channels == 1) {
            line[sb] = first;
            return;
        }
        switch (option) {
        case kMpegOutputAsStored:
            line[sb] = first;
            // The second channel's line sits kChannelLines floats after the first.
            line[kChannelLines + sb] = second;
            break;
        case kMpegOutputMix:
            line[sb] = first + second;
            break;
        case kMpegOutputFirst:
            line[sb] = first;
            break;
        default:
            line[sb] = second;
            break;
        }
    }

    int SynthChannels() const { return channels == 2 && option == kMpegOutputAsStored ? 2 : 1; }
};

LineWriter WriterFor(const MpegAudioState& state)
{
    // Only the channel bits of the option are kept, so other output bits, such as 8-bit output,
    // can't change which case Put takes.
    return {state.channels, state.outputOption & kMpegOutputChannelMask, state.subbands};
}

// Zeroes the first lineCount lines of both channels, so subbands that are skipped or not coded
// come out silent.
void ClearLines(MpegAudioState& state, int lineCount)
{
    float* lines = &state.samples[0][0][0];
    std::fill(lines, lines + 32 * lineCount, 0.0f);
    std::fill(lines + kChannelLines, lines + kChannelLines + 32 * lineCount, 0.0f);
}

void SynthesizeLines(MpegAudioState& state, const LineWriter& writer, int lineCount, uint8_t* output)
{
    Synthesize(state, &state.samples[0][0][0], kChannelLines, lineCount, writer.SynthChannels(), output);
}

} // namespace

void BuildLayer12Tables(MpegAudioState& state)
{
    state.layer1CValues[0] = 0.0f;
    for (int n = 1; n < 16; ++n) {
        // Layer I's factor for allocation n (n + 1 bits per sample) is 2 / (2^(n+1) − 1): n = 1
        // gives 2/3.
        state.layer1CValues[n] = static_cast<float>(2.0 / ((1 << (n + 1)) - 1));
    }
    state.layer2CValues[0] = 0.0f;
    for (int c = 1; c < 18; ++c) {
        state.layer2CValues[c] = static_cast<float>(2.0 / kClassLevels[c]);
    }
    for (int k = 0; k < 64; ++k) {
        // Scale-factor index k halves the value every 3 steps: k = 0 gives 65536 and k = 3 gives
        // 32768; all 64 six-bit indices are covered.
        state.scaleFactors[k] = static_cast<float>(65536.0 * std::pow(2.0, -k / 3.0));
    }
    // Grouped samples: the base-3, -5 or -9 digits of a code, least
    // significant first, centred on zero.
    for (int c = 0; c < 32; ++c) {
        // Every 5-bit code has an entry: code 14 has digits {2, 1, 1}, which become {1, 0, 0}.
        const int digits[3] = {c % 3, (c / 3) % 3, c / 9};
        for (int i = 0; i < 3; ++i) {
            state.group3[c][i] = static_cast<int8_t>(digits[i] - 1);
        }
    }
    for (int c = 0; c < 128; ++c) {
        const int digits[3] = {c % 5, (c / 5) % 5, c / 25};
        for (int i = 0; i < 3; ++i) {
            state.group5[c][i] = static_cast<int8_t>(digits[i] - 2);
        }
    }
    for (int c = 0; c < 1024; ++c) {
        const int digits[3] = {c % 9, (c / 9) % 9, c / 81};
        for (int i = 0; i < 3; ++i) {
            state.group9[c][i] = static_cast<int16_t>(digits[i] - 4);
        }
    }
}

int InitLayer1(MpegAudioState& state)
{
    state.subbands = SubbandLimit(state);
    ClearLines(state, 36);
    return 1;
}

int InitLayer2(MpegAudioState& state, const MpegAudioHeader& header)
{
    // A first header whose mode and bit rate can't go together fails Init with 0.
    const int table = SelectLayer2Table(header);
    if (table < 0) {
        return 0;
    }
    const AllocationTable& allocation = kAllocationTables[table];
    const int tableSubbands = allocation.counts[0] + allocation.counts[1] + allocation.counts[2] + allocation.counts[3];
    // The table from the first header limits the kept subbands: table 2 codes only 8.
    state.subbands = std::min(SubbandLimit(state), tableSubbands);
    ClearLines(state, 36);
    return 1;
}

void DecodeLayer1(MpegAudioState& state, MpegAudioFrame& frame, const uint8_t* input, uint8_t* output)
{
    const MpegAudioHeader& header = frame.header;
    const int frameSize = FrameSize(header, state.samplingRate);
    // Reading is bounded by the frame's size at the Init rate and begins after the 4-byte header
    // and any 2-byte CRC.
    BitReader reader(input, static_cast<size_t>(frameSize), (header.crcFollows ? 6 : 4) * 8);
    const int channels = state.channels;
    const int bound = channels == 2 ? JointBound(header, 32) : 32;

    int allocation[2][32] = {};
    bool damaged = false;
    // At and above the bound only the first channel's allocation is read, and the second channel
    // copies it.
    for (int sb = 0; sb < 32; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (sb < bound || ch == 0) {
                allocation[ch][sb] = static_cast<int>(reader.Read(4));
            } else {
                allocation[ch][sb] = allocation[0][sb];
            }
            // Allocation 15 is forbidden.
            damaged = damaged || allocation[ch][sb] == 15;
        }
    }
    float multiplier[2][32] = {};
    for (int sb = 0; sb < 32; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (allocation[ch][sb] != 0) {
                // Six bits give an index 0..63, always inside scaleFactors. A forbidden allocation
                // 15 still has a table entry.
                const int k = static_cast<int>(reader.Read(6));
                multiplier[ch][sb] = state.scaleFactors[k] * state.layer1CValues[allocation[ch][sb]];
            }
        }
    }

    const LineWriter writer = WriterFor(state);
    float* lines = &state.samples[0][0][0];
    ClearLines(state, 12);
    // A frame with a forbidden allocation keeps its cleared lines and decodes as silence.
    if (!damaged) {
        for (int s = 0; s < 12; ++s) {
            float* line = lines + 32 * s;
            for (int sb = 0; sb < 32; ++sb) {
                float values[2] = {0.0f, 0.0f};
                // From the bound up both channels share one sample, each
                // with its own scale factor.
                const int own = sb < bound ? channels : 1;
                for (int ch = 0; ch < own; ++ch) {
                    const int n = allocation[ch][sb];
                    if (n == 0) {
                        continue;
                    }
                    // n + 1 bits are centred by 2^n − 1: for n = 2, raw 0..7 becomes −3..4.
                    const auto sample = static_cast<float>(static_cast<int>(reader.Read(n + 1)) - ((1 << n) - 1));
                    values[ch] = sample * multiplier[ch][sb];
                    // A shared sample is scaled again with the second channel's own scale factor.
                    if (own == 1 && channels == 2) {
                        values[1] = sample * multiplier[1][sb];
                    }
                }
                writer.Put(line, sb, values[0], values[1]);
            }
        }
    }
    SynthesizeLines(state, writer, 12, output);
}

void DecodeLayer2(MpegAudioState& state, MpegAudioFrame& frame, const uint8_t* input, uint8_t* output)
{
    const MpegAudioHeader& header = frame.header;
    const int frameSize = FrameSize(header, state.samplingRate);
    BitReader reader(input, static_cast<size_t>(frameSize), (header.crcFollows ? 6 : 4) * 8);
    const int channels = state.channels;
    const LineWriter writer = WriterFor(state);
    float* lines = &state.samples[0][0][0];
    // The table follows each frame's bit rate, and a frame whose mode and bit rate are not allowed
    // decodes as silence.
    ClearLines(state, 36);

    // The table follows each frame's bit rate; a frame whose mode and bit
    // rate the standard does not allow decodes as silence.
    const int table = SelectLayer2Table(header);
    if (table < 0) {
        SynthesizeLines(state, writer, 36, output);
        return;
    }
    const AllocationTable& allocation = kAllocationTables[table];
    int groupOf[32];
    int subbandCount = 0;
    // Maps each subband to its group: for table 2, subbands 0–1 fall in group 0 and 2–7 in group
    // 2.
    for (int group = 0; group < 4; ++group) {
        for (int i = 0; i < allocation.counts[group]; ++i) {
            groupOf[subbandCount++] = group;
        }
    }
    const int bound = channels == 2 ? JointBound(header, subbandCount) : subbandCount;

    int classes[2][32] = {};
    for (int sb = 0; sb < subbandCount; ++sb) {
        const int group = groupOf[sb];
        for (int ch = 0; ch < channels; ++ch) {
            if (sb < bound || ch == 0) {
                // The allocation value, read with its group's width, picks the class from the
                // table; class 0 means the subband carries no samples.
                classes[ch][sb] = allocation.classes[group][reader.Read(kAllocationBits[group])];
            } else {
                classes[ch][sb] = classes[0][sb];
            }
        }
    }
    int selection[2][32] = {};
    for (int sb = 0; sb < subbandCount; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (classes[ch][sb] != 0) {
                // Each coded subband and channel has two selection bits that tell how its three
                // scale factors share values.
                selection[ch][sb] = static_cast<int>(reader.Read(2));
            }
        }
    }
    float multiplier[2][32][3] = {};
    for (int sb = 0; sb < subbandCount; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            const int cls = classes[ch][sb];
            if (cls == 0) {
                continue;
            }
            int k[3];
            // 0 reads three factors; 1 shares one between the first two parts; 2 uses one for all;
            // 3 shares one between the last two.
            switch (selection[ch][sb]) {
            case 0:
                k[0] = static_cast<int>(reader.Read(6));
                k[1] = static_cast<int>(reader.Read(6));
                k[2] = static_cast<int>(reader.Read(6));
                break;
            case 1:
                k[0] = k[1] = static_cast<int>(reader.Read(6));
                k[2] = static_cast<int>(reader.Read(6));
                break;
            case 2:
                k[0] = k[1] = k[2] = static_cast<int>(reader.Read(6));
                break;
            default:
                k[0] = static_cast<int>(reader.Read(6));
                k[1] = k[2] = static_cast<int>(reader.Read(6));
                break;
            }
            for (int part = 0; part < 3; ++part) {
                multiplier[ch][sb][part] = state.scaleFactors[k[part]] * state.layer2CValues[cls];
            }
        }
    }

    for (int set = 0; set < 12; ++set) {
        const int part = set / 4;
        for (int sb = 0; sb < subbandCount; ++sb) {
            float values[2][3] = {};
            const int own = sb < bound ? channels : 1;
            for (int ch = 0; ch < own; ++ch) {
                const int cls = classes[ch][sb];
                if (cls == 0) {
                    continue;
                }
                int raw[3];
                const int bits = kClassBits[cls];
                // Classes 1, 2 and 4 code three samples in one code of 5, 7 or 10 bits, which the
                // group tables split into digits.
                if (cls == 1 || cls == 2 || cls == 4) {
                    const int code = static_cast<int>(reader.Read(bits));
                    for (int i = 0; i < 3; ++i) {
                        raw[i] = cls == 1 ? state.group3[code][i]
                            : cls == 2    ? state.group5[code][i]
                                          : state.group9[code][i];
                    }
                } else {
                    // Plain samples are centred by 2^(bits−1) − 1: class 3 with 3 bits turns raw
                    // 0..7 into −3..4.
                    const int offset = (1 << (bits - 1)) - 1;
                    for (int i = 0; i < 3; ++i) {
                        raw[i] = static_cast<int>(reader.Read(bits)) - offset;
                    }
                }
                for (int i = 0; i < 3; ++i) {
                    values[ch][i] = static_cast<float>(raw[i]) * multiplier[ch][sb][part];
                    if (own == 1 && channels == 2) {
                        values[1][i] = static_cast<float>(raw[i]) * multiplier[1][sb][part];
                    }
                }
            }
            for (int i = 0; i < 3; ++i) {
                writer.Put(lines + 32 * (3 * set + i), sb, values[0][i], values[1][i]);
            }
        }
    }
    SynthesizeLines(state, writer, 36, output);
}

} // namespace mpeg_audio
