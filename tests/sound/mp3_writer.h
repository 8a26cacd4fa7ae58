#pragma once

#include <cstdint>
#include <random>
#include <vector>

// Test-only writers of MPEG audio frames that the installed encoders do not
// produce: Layer I frames, bare Layer III frames, and joint-stereo Layer III
// frames with intensity stereo and mixed blocks.
namespace mp3_test {

class BitWriter {
public:
    void Put(uint32_t value, int bits);
    void PadTo(size_t bytes);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    size_t BitCount() const { return bits_; }

private:
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

// Overwrites `bits` bits at bit offset `at` (most significant first).
void SetBits(std::vector<uint8_t>& data, size_t at, int bits, uint32_t value);

struct Layer1Options {
    int bitRateIndex = 14;      // 448 kbit/s
    int samplingRateIndex = 0;  // 44100 Hz
    int mode = 0;               // MpegAudioMode
    int maxAllocation = 6;
};

// A Layer I frame of random allocations, scale factors and samples (none in
// the top subband) that fits its frame size.
std::vector<uint8_t> Layer1Frame(const Layer1Options& options, std::mt19937& random);

// An MPEG-1 Layer III mono frame at 44100 Hz whose granules carry no data
// (part 2 and 3 length 0), with the given main-data begin.
std::vector<uint8_t> SilentLayer3Frame(int bitRateIndex, int padding, int mainDataBegin);

enum class Layer3Blocks { Long, Short, Mixed };

struct Layer3StereoOptions {
    int modeExtension = 1;                  // bit 0 intensity, bit 1 mid/side
    Layer3Blocks blocks[2] = {Layer3Blocks::Long, Layer3Blocks::Long};   // per granule, both channels
    // Intensity positions (the second channel's scale factors above its
    // last non-zero band): this value where the scale factor's width holds
    // it (else its largest), or, when negative, drawn from 0 to 7. Positions
    // 7 and above are illegal in MPEG-1.
    int intensityPosition = -1;
    // Long blocks: the table of each region (15, or 4 and 14, which do not
    // exist and whose regions hold nothing) and the region counts.
    int tableSelect[3] = {15, 15, 15};
    int regionCount[2] = {7, 7};
};

// An MPEG-1 Layer III joint-stereo frame at 44100 Hz and 320 kbit/s with
// random spectra (nothing in the top subband) and scale factors, all in
// the frame itself (main-data begin 0). The second channel's spectrum ends
// early, so that with intensity stereo the bands above take their signal
// from the first channel.
std::vector<uint8_t> JointStereoLayer3Frame(const Layer3StereoOptions& options, std::mt19937& random);

} // namespace mp3_test
