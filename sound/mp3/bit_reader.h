#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mpeg_audio {

// Reads bits most significant first from a byte range. Reads past the end of
// the range deliver zero bits and never touch memory outside it, so damaged
// frames that ask for more bits than they hold stay inside their buffer.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t bytes, size_t bitPosition = 0)
        : data_(data), bytes_(bytes), position_(bitPosition)
    {
    }

    // The next n bits (n <= 32) without consuming them.
    uint32_t Peek(int n) const
    {
        if (n == 0) {
            return 0;
        }
        return static_cast<uint32_t>(Window() >> (64 - n));
    }

    void Skip(size_t n) { position_ += n; }

    uint32_t Read(int n)
    {
        const uint32_t value = Peek(n);
        position_ += static_cast<size_t>(n);
        return value;
    }

    size_t Position() const { return position_; }
    void SetPosition(size_t bitPosition) { position_ = bitPosition; }

private:
    // 57 or more valid bits starting at the current position, left-aligned.
    uint64_t Window() const
    {
        const size_t byte = position_ >> 3;
        uint64_t word = 0;
        if (byte + 8 <= bytes_) {
            std::memcpy(&word, data_ + byte, 8);
            if constexpr (std::endian::native == std::endian::little) {
                word = __builtin_bswap64(word);
            }
        } else {
            for (size_t i = 0; i < 8; ++i) {
                const size_t at = byte + i;
                word = (word << 8) | (at < bytes_ && at >= byte ? data_[at] : 0u);
            }
        }
        return word << (position_ & 7);
    }

    const uint8_t* data_;
    size_t bytes_;
    size_t position_;
};

} // namespace mpeg_audio
