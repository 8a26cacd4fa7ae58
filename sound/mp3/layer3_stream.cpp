// Layer III bit stream: side information, the bit reservoir, scale factors
// and the Huffman decoding of each channel and granule.

#include "sound/mp3/bit_reader.h"
#include "sound/mp3/decoder_internal.h"
#include "sound/mp3/layer3_huffman.h"
#include "sound/mp3/layer3_internal.h"
#include "sound/mp3/layer3_tables.h"

#include <algorithm>
#include <cstring>

namespace mpeg_audio {
namespace {

// Scale-factor lengths of MPEG-1 by scale-factor compression.
constexpr uint8_t kScaleLengths[2][16] = {
    {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
    {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3},
};

// MPEG-2 scale-factor partitions: values per partition by length row
// (three plain rows, three for the intensity channel) and block kind
// (long, short, mixed).
constexpr uint8_t kPartitions[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// Reads one granule channel's side information in bit-stream order. The field widths depend on the
// version: scale-factor compression takes 4 bits in MPEG-1 and 9 otherwise, and only MPEG-1
// carries a preflag bit. Window switching replaces the third table selection and the two region
// counts with block type, mixed flag and sub-block gains.
void ReadGranuleInfo(BitReader& reader, GranuleChannelInfo& info, bool mpeg1, bool midSide)
{
    info.part23Length = static_cast<int32_t>(reader.Read(12));
    info.bigValues = static_cast<int32_t>(reader.Read(9));
    info.globalGain = static_cast<int32_t>(reader.Read(8));
    // The gain table steps by 2^(1/4), so subtracting two steps multiplies by 2^(-2/4);
    // GlobalGain's +6 and clamp keep a low result such as 0 - 2 in range.
    if (midSide) {
        // Folds the 1/sqrt(2) of mid/side reconstruction into the gain.
        info.globalGain -= 2;
    }
    info.scaleFactorCompress = static_cast<int32_t>(reader.Read(mpeg1 ? 4 : 9));
    info.windowSwitching = static_cast<int32_t>(reader.Read(1));
    // Switched blocks have only two big-value regions, so the third table is zeroed, and the
    // region counts are implied rather than read. Either pair gives region0Count + region1Count +
    // 2 = 22 in DecodeChannel, so region 1 runs to the end of the big values.
    if (info.windowSwitching) {
        info.blockType = static_cast<int32_t>(reader.Read(2));
        info.mixedBlock = static_cast<int32_t>(reader.Read(1));
        info.tableSelect[0] = static_cast<int32_t>(reader.Read(5));
        info.tableSelect[1] = static_cast<int32_t>(reader.Read(5));
        info.tableSelect[2] = 0;
        // Three bits each, so 0..7, which is the range of the subBlockGains table.
        for (int& gain : info.subBlockGain) {
            gain = static_cast<int32_t>(reader.Read(3));
        }
        if (!mpeg1 && info.blockType == 2) {
            info.region0Count = 5;
            info.region1Count = 15;
        } else {
            info.region0Count = 7;
            info.region1Count = 13;
        }
    } else {
        info.blockType = 0;
        info.mixedBlock = 0;
        for (int& table : info.tableSelect) {
            table = static_cast<int32_t>(reader.Read(5));
        }
        info.subBlockGain[0] = info.subBlockGain[1] = info.subBlockGain[2] = 0;
        info.region0Count = static_cast<int32_t>(reader.Read(4));
        info.region1Count = static_cast<int32_t>(reader.Read(3));
    }
    // MPEG-2 and 2.5 have no preflag bit; ReadScaleFactors2 sets it later from the compression
    // value.
    info.preflag = mpeg1 ? static_cast<int32_t>(reader.Read(1)) : 0;
    info.scaleFactorScale = static_cast<int32_t>(reader.Read(1));
    info.count1Table = static_cast<int32_t>(reader.Read(1));
}

// MPEG-1 side information holds a 9-bit main-data back pointer, 5 or 3 private bits, four reuse
// flags per channel and two granules. MPEG-2 and 2.5 have an 8-bit pointer, 1 or 2 private bits
// and a single granule, stored as granule 0.
void ReadSideInfo(MpegAudioState& state, BitReader& reader)
{
    SideInfo& side = state.sideInfo;
    const bool mpeg1 = state.version == 1;
    const bool mono = state.channels == 1;
    // DecodeLayer3 sets state.midSide from the mode extension before calling this, which the gain
    // adjustment in ReadGranuleInfo relies on.
    const bool midSide = state.midSide != 0;
    if (mpeg1) {
        side.mainDataBegin = static_cast<int32_t>(reader.Read(9));
        reader.Skip(mono ? 5 : 3);
        for (int ch = 0; ch < state.channels; ++ch) {
            for (int& selection : side.scaleFactorSelection[ch]) {
                selection = static_cast<int32_t>(reader.Read(1));
            }
        }
        for (int gr = 0; gr < 2; ++gr) {
            for (int ch = 0; ch < state.channels; ++ch) {
                ReadGranuleInfo(reader, side.granule[gr][ch], true, midSide);
            }
        }
    } else {
        side.mainDataBegin = static_cast<int32_t>(reader.Read(8));
        reader.Skip(mono ? 1 : 2);
        for (int ch = 0; ch < state.channels; ++ch) {
            ReadGranuleInfo(reader, side.granule[0][ch], false, midSide);
        }
    }
}

// MPEG-1 scale factors. The compression value picks two bit lengths, for example 14 gives 4 and 2.
// length1 covers long bands 0-10 and short bands 0-5, length2 covers the rest. The band with no
// transmitted scale factor is stored as 0 (long 21, short 12).
void ReadScaleFactors1(MpegAudioState& state, BitReader& reader, int gr, int ch)
{
    const GranuleChannelInfo& info = state.sideInfo.granule[gr][ch];
    int32_t* sf = state.scaleFactorValues[gr][ch];
    const int length1 = kScaleLengths[0][info.scaleFactorCompress];
    const int length2 = kScaleLengths[1][info.scaleFactorCompress];
    if (IsShort(info)) {
        int firstShort = 0;
        // A mixed block reads 8 long scale factors, then short ones from band 3.
        if (info.mixedBlock) {
            for (int sfb = 0; sfb < 8; ++sfb) {
                sf[sfb] = static_cast<int32_t>(reader.Read(length1));
            }
            firstShort = 3;
        }
        for (int sfb = firstShort; sfb < 12; ++sfb) {
            const int length = sfb < 6 ? length1 : length2;
            for (int window = 0; window < 3; ++window) {
                sf[kShortBase + 3 * sfb + window] = static_cast<int32_t>(reader.Read(length));
            }
        }
        for (int window = 0; window < 3; ++window) {
            sf[kShortBase + 3 * 12 + window] = 0;
        }
        return;
    }
    // Granule 1 may copy a whole group from granule 0 when its reuse flag is set, so granule 0 of
    // the channel must have been read first; DecodeLayer3 decodes granule 0 before granule 1.
    constexpr int kGroupStart[5] = {0, 6, 11, 16, 21};
    for (int group = 0; group < 4; ++group) {
        const bool reuse = gr == 1 && state.sideInfo.scaleFactorSelection[ch][group];
        const int length = group < 2 ? length1 : length2;
        for (int sfb = kGroupStart[group]; sfb < kGroupStart[group + 1]; ++sfb) {
            sf[sfb] = reuse ? state.scaleFactorValues[0][ch][sfb] : static_cast<int32_t>(reader.Read(length));
        }
    }
    sf[21] = 0;
}

// MPEG-2 and 2.5 scale factors. The 9-bit compression value is split into up to four bit lengths
// and a partition row. For example 300 gives 300 >> 4 = 18, so lengths 3, 3, then (300 & 15) >> 2
// = 3 and 300 & 3 = 0, row 0. The second channel of an intensity frame uses half the value and
// rows 3 to 5; 100 gives half 50 and lengths 1, 2, 2.
void ReadScaleFactors2(MpegAudioState& state, BitReader& reader, int ch)
{
    GranuleChannelInfo& info = state.sideInfo.granule[0][ch];
    int32_t* sf = state.scaleFactorValues[0][ch];
    int lengths[4] = {0, 0, 0, 0};
    int row = 0;
    const int compress = info.scaleFactorCompress;
    if (state.intensity && ch == 1) {
        const int half = compress >> 1;
        if (half < 180) {
            lengths[0] = half / 36;
            lengths[1] = (half % 36) / 6;
            lengths[2] = (half % 36) % 6;
            row = 3;
        } else if (half < 244) {
            const int x = half - 180;
            lengths[0] = (x % 64) >> 4;
            lengths[1] = (x % 16) >> 2;
            lengths[2] = x % 4;
            row = 4;
        } else {
            const int x = half - 244;
            lengths[0] = x / 3;
            lengths[1] = x % 3;
            row = 5;
        }
        // preflag is written back into the side information here, so Requantise sees it.
        info.preflag = 0;
    } else if (compress < 400) {
        lengths[0] = (compress >> 4) / 5;
        lengths[1] = (compress >> 4) % 5;
        lengths[2] = (compress & 15) >> 2;
        lengths[3] = compress & 3;
        info.preflag = 0;
    } else if (compress < 500) {
        const int x = compress - 400;
        lengths[0] = (x >> 2) / 5;
        lengths[1] = (x >> 2) % 5;
        lengths[2] = x & 3;
        row = 1;
        info.preflag = 0;
    } else {
        const int x = compress - 500;
        lengths[0] = x / 3;
        lengths[1] = x % 3;
        row = 2;
        info.preflag = 1;
    }
    // Column of kPartitions: 0 long, 1 short, 2 mixed.
    const int kind = IsShort(info) ? (info.mixedBlock ? 2 : 1) : 0;

    // Slots in reading order: long bands, then (band, window) pairs.
    int slots[39];
    int slotCount = 0;
    // Long blocks have 21 slots. Short blocks have 36 (12 bands times 3 windows). Mixed blocks
    // have 6 long slots plus 27 short slots (bands 3-11), 33 in all.
    if (kind == 0) {
        for (int sfb = 0; sfb < 21; ++sfb) {
            slots[slotCount++] = sfb;
        }
    } else {
        int firstShort = 0;
        if (kind == 2) {
            for (int sfb = 0; sfb < 6; ++sfb) {
                slots[slotCount++] = sfb;
            }
            firstShort = 3;
        }
        for (int sfb = firstShort; sfb < 12; ++sfb) {
            for (int window = 0; window < 3; ++window) {
                slots[slotCount++] = kShortBase + 3 * sfb + window;
            }
        }
    }
    // Slots the partitions do not reach keep value 0 and length 0. For length 0, RatioFor's
    // illegal bound (1 << 0) - 1 = 0 makes every intensity position there illegal.
    std::fill(sf, sf + 62, 0);
    std::fill(state.scaleFactorLengths, state.scaleFactorLengths + 62, 0);
    int at = 0;
    for (int part = 0; part < 4; ++part) {
        // The partition sizes can sum past the slot count; `at` stops reading at the last slot.
        // Row 0 mixed is 6 + 9 + 9 + 9 = 33, which matches exactly.
        for (int i = 0; i < kPartitions[row][kind][part] && at < slotCount; ++i, ++at) {
            sf[slots[at]] = static_cast<int32_t>(reader.Read(lengths[part]));
            state.scaleFactorLengths[slots[at]] = lengths[part];
        }
    }
}

// Decodes one channel of one granule into its spectrum.
void DecodeChannel(MpegAudioState& state, int granule, int sideGranule, int ch)
{
    // The channel's bits run from the reservoir's current bit position for part23Length bits. The
    // position is advanced before decoding, so the next channel starts at its own first bit
    // however many bits the Huffman decoding actually uses or whether it fails.
    const GranuleChannelInfo& info = state.sideInfo.granule[sideGranule][ch];
    const size_t startBit = static_cast<size_t>(state.mainDataBitPosition);
    const size_t endBit = startBit + static_cast<size_t>(info.part23Length);
    state.mainDataBitPosition = static_cast<int32_t>(endBit);
    // Reads are bounded by the bytes stored in the reservoir, not by the frame.
    BitReader reader(state.mainData, static_cast<size_t>(state.mainDataFill), startBit);

    if (state.version == 1) {
        ReadScaleFactors1(state, reader, sideGranule, ch);
    } else {
        ReadScaleFactors2(state, reader, ch);
    }

    const int16_t* longEnd = state.bands->longEnd;
    // bigValues counts pairs, so 100 means the first 200 lines, capped at the band limit.
    const int bigEnd = std::min(state.bandLimit, 2 * info.bigValues);
    HuffmanRegions regions{};
    for (int i = 0; i < 3; ++i) {
        regions.tableSelect[i] = info.tableSelect[i];
    }
    // The region-1 end can name a band past the last one; it stops there.
    const int end0 = std::min(info.region0Count + 1, 22);
    // Region 0 spans region0Count + 1 bands and region 1 the next region1Count + 1. With counts 7
    // and 13 at 44100 Hz, region 0 ends at longEnd[8] = 36 and region 1 at longEnd[22] = 576,
    // which the min with bigEnd cuts back.
    const int end1 = std::min(info.region0Count + info.region1Count + 2, 22);
    regions.regionEnd[0] = std::min<int>(longEnd[end0], bigEnd);
    regions.regionEnd[1] = std::min<int>(longEnd[end1], bigEnd);
    regions.regionEnd[2] = bigEnd;
    regions.count1Table = info.count1Table;
    regions.lineLimit = state.bandLimit;

    // Returns the number of lines written into state.quantized, or a negative value on failure.
    int lines = DecodeHuffman(reader, endBit, regions, state.quantized);
    if (lines < 0) {
        // Damaged or over-long data: this channel of this granule is silent.
        std::fill(state.quantized, state.quantized + 576, 0);
        lines = 0;
    }
    // Lines past the limit InitLayer3 chose for the block kind are zeroed and dropped from the
    // count before requantisation.
    const int limit = IsShort(info) ? state.shortLimit : state.longLimit;
    if (lines > limit) {
        std::fill(state.quantized + limit, state.quantized + lines, 0);
        lines = limit;
    }
    Requantise(state, granule, sideGranule, ch, lines);
}

// Every channel must be requantised before stereo processing, which reads both spectra. Alias
// reduction follows the stereo step, and the transform comes last.
void DecodeGranule(MpegAudioState& state, int granule, int sideGranule, uint8_t* output)
{
    for (int ch = 0; ch < state.channels; ++ch) {
        DecodeChannel(state, granule, sideGranule, ch);
    }
    // Mono frames and plain stereo frames skip the stereo stage.
    if (state.channels == 2 && (state.midSide || state.intensity)) {
        ProcessStereo(state, granule, sideGranule);
    }
    for (int ch = 0; ch < state.channels; ++ch) {
        AliasReduce(state, granule, sideGranule, ch);
    }
    TransformGranule(state, granule, sideGranule, output);
}

// Appends the frame's main data to the reservoir and returns where the
// frame's own main data starts (negative: not stored).
int StoreMainData(MpegAudioState& state, const uint8_t* data, int bytes)
{
    // The frame's main data begins `begin` bytes before the end of what is already stored. With
    // 1000 bytes stored and begin 200, it starts at 800.
    const int begin = state.sideInfo.mainDataBegin;
    int start = state.mainDataFill - begin;
    // Past the mark, only the `begin` bytes this frame still needs are kept, moved to the front.
    // In the example they go from 800..999 to 0..199, and the fill becomes 200. If they were never
    // stored, the reservoir is emptied instead.
    if (state.mainDataFill > kMainDataCompactMark) {
        if (start >= 0) {
            std::memmove(state.mainData, state.mainData + start, static_cast<size_t>(begin));
            state.mainDataFill = begin;
            start = 0;
        } else {
            state.mainDataFill = 0;
        }
    }
    const int room = kMainDataCapacity - state.mainDataFill;
    // Negative counts store nothing, and data beyond the capacity is cut off.
    const int stored = std::clamp(bytes, 0, room);
    std::memcpy(state.mainData + state.mainDataFill, data, static_cast<size_t>(stored));
    state.mainDataFill += stored;
    // Everything after the stored bytes, through the slack, is zero, so reads past the fill see
    // zeros rather than older data.
    std::fill(state.mainData + state.mainDataFill, state.mainData + kMainDataCapacity + kMainDataSlack,
              static_cast<uint8_t>(0));
    return start;
}

} // namespace

// Derives the per-stream line limits from the version, the band table and SubbandLimit. With
// MPEG-1 and 32 subbands, every limit is 576 and bandLimitSubbands is 32. At 22050 Hz with 32
// subbands, bandLimit is min(522 + 8, 576) = 530, both other limits are 522, and bandLimitSubbands
// is (530 + 17) / 18 = 30.
int InitLayer3(MpegAudioState& state)
{
    state.granuleToggle = 0;
    state.mainDataStart = 0;
    state.mainDataFill = 0;
    // Number of long bands in the long part of a mixed block, used by MixedLongLines and the
    // intensity search.
    state.mixedLongBands = state.version == 1 ? 8 : 6;
    state.bands = &ScaleBands(state.version, state.samplingRateIndex);

    const int subbands = SubbandLimit(state);
    const int longBoundary = state.version == 1 ? 576 : state.bands->longEnd[21];
    const int shortBoundary = state.version == 1 ? 192 : state.bands->shortEnd[12];
    state.subbands = subbands;
    state.bandLimit = std::min(longBoundary + 8, subbands * 18);
    state.longLimit = std::min(longBoundary, state.bandLimit);
    state.shortLimit = std::min(3 * shortBoundary, state.bandLimit);
    state.bandLimitSubbands = (state.bandLimit + 17) / 18;

    // The first frame after initialisation then starts from zeroed transform buffers, spectra and
    // reservoir.
    std::fill(&state.transformOutput[0][0][0], &state.transformOutput[0][0][0] + 2 * 18 * 32, 0.0f);
    std::fill(&state.samples[0][0][0], &state.samples[0][0][0] + 2 * 2 * 576, 0.0f);
    state.previousNonZero[0] = state.previousNonZero[1] = 0;
    std::fill(state.mainData, state.mainData + kMainDataCapacity + kMainDataSlack, static_cast<uint8_t>(0));
    return 1;
}

// Decodes one Layer III frame into `output`, or writes silence when its main data reaches back
// past the reservoir.
void DecodeLayer3(MpegAudioState& state, MpegAudioFrame& frame, const uint8_t* input, uint8_t* output)
{
    const MpegAudioHeader& header = frame.header;
    const bool joint = header.mode == kMpegModeJointStereo;
    // Set before the side information is read, because ReadGranuleInfo lowers the gains when
    // mid/side is on.
    state.midSide = joint && (header.modeExtension & 2) ? 1 : 0;
    state.intensity = joint && (header.modeExtension & 1) ? 1 : 0;

    const int frameSize = FrameSize(header, state.samplingRate);
    // The 4 header bytes come first, plus 2 more when a CRC follows.
    const int sideStart = 4 + (header.crcFollows ? 2 : 0);
    BitReader side(input, static_cast<size_t>(frameSize), static_cast<size_t>(sideStart) * 8);
    ReadSideInfo(state, side);

    const int dataStart = sideStart + SideInfoSize(header);
    const int mainBytes = frameSize - dataStart;
    // A frame without main data still calls StoreMainData with no bytes, so compaction and the
    // start offset are worked out all the same.
    const int start = mainBytes > 0 ? StoreMainData(state, input + dataStart, mainBytes)
                                    : StoreMainData(state, input, 0);
    state.mainDataStart = start;
    if (start < 0) {
        // The frame reaches back before the data stored, as after a start in
        // mid-stream: silence rather than whatever the output held.
        WriteSilence(state, output, state.outputBytesPerFrame);
        return;
    }
    // Each DecodeChannel call advances this by its part23Length.
    state.mainDataBitPosition = start * 8;
    // MPEG-1 frames hold two granules, and the second fills the second half of the output. MPEG-2
    // and 2.5 frames hold one, alternating between the two spectrum buffers from frame to frame.
    if (state.version == 1) {
        DecodeGranule(state, 0, 0, output);
        DecodeGranule(state, 1, 1, output + state.outputBytesPerFrame / 2);
    } else {
        DecodeGranule(state, state.granuleToggle, 0, output);
        state.granuleToggle ^= 1;
    }
}

} // namespace mpeg_audio
