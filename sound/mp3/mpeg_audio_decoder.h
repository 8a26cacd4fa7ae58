#pragma once

#include <cstddef>
#include <cstdint>

// Floating-point decoder for MPEG audio: MPEG-1, MPEG-2 lower sampling rates
// and MPEG 2.5, Layers I, II and III. Everything about one stream lives in
// one state block that the caller allocates; the decoder never allocates,
// keeps no global mutable data and calls nothing but memory and math
// routines, so several streams decode at once on different threads.
//
// Calling order: zero-fill a MpegAudioState, BuildTables, optionally set
// `reduction`, `outputOption` and `frequencyLimit`, Init on the first frame,
// then DecodeFrame once per frame with the input on a frame start. Init again
// after a seek or rewind.

struct MpegAudioState;

// Error codes left in MpegAudioState::lastError.
enum MpegAudioError : int32_t {
    kMpegAudioNoError = 0,
    kMpegAudioNoSync = 3,       // no frame sync at the given position
    kMpegAudioBadField = 4,     // a header field is not acceptable
    kMpegAudioShortInput = 5,   // not enough input bytes
};

// Bits 0-1 of the output option pick the channels, bit 3 the sample width.
enum MpegAudioOutputOption : uint32_t {
    kMpegOutputAsStored = 0,    // one channel for mono, two interleaved otherwise
    kMpegOutputMix = 1,         // two channels summed into one
    kMpegOutputFirst = 2,       // first channel only
    kMpegOutputSecond = 3,      // second channel only
    kMpegOutputChannelMask = 3,
    kMpegOutput8Bit = 8,        // unsigned 8-bit samples instead of signed 16-bit
};

enum MpegAudioMode : int32_t {
    kMpegModeStereo = 0,
    kMpegModeJointStereo = 1,
    kMpegModeDualChannel = 2,
    kMpegModeMono = 3,
};

struct MpegAudioHeader {
    int32_t version;            // 1 MPEG-1, 2 MPEG-2, 3 MPEG 2.5
    int32_t layer;              // 1, 2 or 3
    int32_t crcFollows;         // 1 when a 16-bit CRC follows the header
    int32_t bitRateIndex;
    int32_t samplingRateIndex;
    int32_t padding;
    int32_t privateBit;
    int32_t mode;               // MpegAudioMode
    int32_t modeExtension;
    int32_t copyright;
    int32_t original;
    int32_t emphasis;
};

struct MpegAudioStreamInfo {
    MpegAudioHeader header;
    int32_t outputChannels;
    int32_t outputBits;         // 8 or 16
    int32_t samplingRate;       // Hz, after reduction
    int32_t bitRate;            // bit/s, 0 for a variable-bit-rate stream
    int32_t frameCount;         // from a Xing or VBRI header, else 0
    int32_t firstFrameSize;     // variable-bit-rate streams only, else 0
    int32_t streamBytes;        // from a Xing or VBRI header, else 0
    int32_t smallestFrameSize;  // without padding
    int32_t largestFrameSize;   // with padding
    int32_t outputBytesPerFrame;
};

struct MpegAudioFrame {
    MpegAudioHeader header;
    const uint8_t* input;
    uint32_t inputBytes;        // in: bytes available; out: the frame's size
    uint8_t* output;
    uint32_t outputBytes;       // in: room at output; out: bytes written
};

class MpegAudioDecoder {
public:
    // Sets the default options and computes every table of the block.
    static void BuildTables(MpegAudioState& state);

    // Reads the four header bytes at input (at least four must be there).
    static int ParseHeader(MpegAudioHeader& header, const uint8_t* input, MpegAudioState& state);
    // ParseHeader without a state block: the error code, or kMpegAudioNoError
    // when the header is acceptable.
    static int32_t ReadHeader(MpegAudioHeader& header, const uint8_t* input);
    // Bytes of the frame that an acceptable header starts, padding included,
    // at the header's own sampling rate.
    static int FrameBytes(const MpegAudioHeader& header);

    // Stream information of the frame at input: sizes, rates and a Xing or
    // VBRI header of a variable-bit-rate stream. With forInit the sampling
    // rate and output bytes per frame are recorded in the state.
    static int GetStreamInfo(const uint8_t* input, size_t inputBytes, MpegAudioStreamInfo& info,
                             MpegAudioState& state, bool forInit);

    // Prepares the state for the stream whose first frame is at input.
    static int Init(const uint8_t* input, MpegAudioState& state, uint32_t inputBytes);

    // Decodes one frame; see MpegAudioFrame for the in and out fields.
    static int DecodeFrame(MpegAudioState& state, MpegAudioFrame& frame);
};

namespace mpeg_audio {

inline constexpr int kMainDataCapacity = 8 * 1024;
inline constexpr int kMainDataSlack = 16;
// The reservoir is compacted when its fill passes this mark, leaving room for
// the largest frame's main data behind it.
inline constexpr int kMainDataCompactMark = kMainDataCapacity - 1500;

struct GranuleChannelInfo {
    int32_t part23Length;
    int32_t bigValues;
    int32_t globalGain;
    int32_t scaleFactorCompress;
    int32_t windowSwitching;
    int32_t blockType;
    int32_t mixedBlock;
    int32_t tableSelect[3];
    int32_t subBlockGain[3];
    int32_t region0Count;
    int32_t region1Count;
    int32_t preflag;
    int32_t scaleFactorScale;
    int32_t count1Table;
};

struct SideInfo {
    int32_t mainDataBegin;
    int32_t scaleFactorSelection[2][4];
    GranuleChannelInfo granule[2][2];   // [granule][channel]
};

struct ScaleBandTable {
    int16_t longEnd[23];    // long-band boundaries: longEnd[b] .. longEnd[b + 1]
    int16_t shortEnd[14];   // short-band boundaries within one window
};

using LayerRoutine = void (*)(MpegAudioState&, MpegAudioFrame&, const uint8_t*, uint8_t*);

} // namespace mpeg_audio

// One stream's state. Zero-fill it, then BuildTables.
struct MpegAudioState {
    // Options, read at Init.
    int32_t reduction;          // 0 full, 1 half, 2 quarter rate
    uint32_t outputOption;      // MpegAudioOutputOption bits
    int32_t frequencyLimit;     // Hz

    // Stream values recorded at Init.
    int32_t samplingRate;       // Hz, before reduction
    int32_t outputBytesPerFrame;
    int32_t version;
    int32_t layer;
    int32_t samplingRateIndex;
    int32_t channels;           // 1 for a mono stream, else 2
    int32_t outputChannels;
    int32_t subbands;           // subbands decoded
    mpeg_audio::LayerRoutine layerRoutine;
    int32_t lastError;

    // Synthesis: DCT coefficients (each repeated in four lanes) and one ring
    // of the last 32 steps' DCT outputs per channel (each step in two
    // orders), with the newest slot, common to both rings.
    alignas(16) float dctCoefficients[31][4];
    int32_t ringPosition;
    alignas(16) float ring[2][32 * 64];

    // Layer I and II tables.
    float layer1CValues[16];
    float layer2CValues[18];
    float scaleFactors[64];
    int8_t group3[32][3];
    int8_t group5[128][3];
    int16_t group9[1024][3];

    // Layer III tables.
    float aliasCs[8];
    float aliasCa[8];
    // IMDCT windows [block type][output][subband lane], holding the
    // transform's output scaling and signs, and its twiddles in four lanes.
    alignas(16) float imdctWindows[4][36][4];
    alignas(16) float imdctTwiddles[9][4];
    float globalGains[262];
    float scaleFactorMultipliers[2][4][32];
    float smallPowers[64];
    float subBlockGains[8];
    float intensityRatios[2][8][2];         // [mid/side set][position][left, right]
    float intensityRatios2[2][2][64][2];    // [scale][mid/side set][2^length - 1 + position][left, right]

    // Sample buffer: Layer I/II subband samples, per channel 36 lines of 32
    // subbands, or the Layer III spectral lines [channel][granule][576],
    // which also keep each granule's overlap for the next one.
    alignas(16) float samples[2][2][576];
    int32_t quantized[576];
    // Layer III hybrid filter bank output, 18 lines of 32 subbands for each
    // channel that goes to the synthesis.
    alignas(16) float transformOutput[2][18][32];

    // Layer III per stream.
    const mpeg_audio::ScaleBandTable* bands;
    int32_t bandLimit;
    int32_t longLimit;
    int32_t shortLimit;
    int32_t bandLimitSubbands;
    int32_t mixedLongBands;
    int32_t granuleToggle;
    int32_t mainDataStart;
    int32_t mainDataFill;
    int32_t mainDataBitPosition;
    int32_t midSide;
    int32_t intensity;
    mpeg_audio::SideInfo sideInfo;
    int32_t scaleFactorValues[2][2][62];    // [granule][channel]: 22 long, then 13 x 3 short
    int32_t scaleFactorLengths[62];         // MPEG-2: bits of each scale factor of the second channel
    int32_t nonZero[2][2];                  // [granule][channel]
    int32_t previousNonZero[2];             // [channel]: lines of the last granule's overlap
    uint8_t mainData[mpeg_audio::kMainDataCapacity + mpeg_audio::kMainDataSlack];
};
