#include "mp3_writer.h"

#include <algorithm>

namespace mp3_test {

void BitWriter::Put(uint32_t value, int bits)
{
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
    bytes_.resize(std::max(bytes_.size(), bytes), 0);
    bits_ = bytes_.size() * 8;
}

void SetBits(std::vector<uint8_t>& data, size_t at, int bits, uint32_t value)
{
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
    const int bound = options.mode == 1 ? 4 * (modeExtension + 1) : 32;
    const size_t frameBytes =
        static_cast<size_t>(kKbps[options.bitRateIndex] * 12000 / kRates[options.samplingRateIndex] * 4);

    int allocation[2][32] = {};
    for (int sb = 0; sb < 32; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            // The top subband stays empty: the decoder never decodes it.
            const int value = sb == 31 ? 0 : static_cast<int>(random() % (options.maxAllocation + 1));
            allocation[ch][sb] = (ch == 1 && sb >= bound) ? allocation[0][sb] : value;
        }
    }
    // Lower allocations until the frame holds its bits.
    auto bitsNeeded = [&] {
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
                writer.Put(18 + random() % 30, 6);
            }
        }
    }
    for (int s = 0; s < 12; ++s) {
        for (int sb = 0; sb < 32; ++sb) {
            for (int ch = 0; ch < channels; ++ch) {
                const int n = allocation[ch][sb];
                if (n != 0 && (ch == 0 || sb < bound)) {
                    // All ones is not a valid sample code.
                    writer.Put(static_cast<uint32_t>(random() % ((2u << n) - 1)), n + 1);
                }
            }
        }
    }
    writer.PadTo(frameBytes);
    return writer.Bytes();
}

std::vector<uint8_t> SilentLayer3Frame(int bitRateIndex, int padding, int mainDataBegin)
{
    static const int kKbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    const size_t frameBytes = static_cast<size_t>(kKbps[bitRateIndex] * 144000 / 44100 + padding);
    BitWriter writer;
    writer.Put(0xFFFB, 16);
    writer.Put(static_cast<uint32_t>(bitRateIndex), 4);
    writer.Put(0, 2);   // 44100 Hz
    writer.Put(static_cast<uint32_t>(padding), 1);
    writer.Put(0, 1);
    writer.Put(3, 2);   // mono
    writer.Put(0, 6);
    writer.Put(static_cast<uint32_t>(mainDataBegin), 9);
    writer.PadTo(frameBytes);
    return writer.Bytes();
}

} // namespace mp3_test
