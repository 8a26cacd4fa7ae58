#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

// Writes the fields of the engine's data files as the pack field codec reads
// them: little-endian values whose byte at stream position p is XORed with
// p & 0xFF. `start` is the stream position of the first byte written.
class PackFieldWriter {
public:
    explicit PackFieldWriter(std::uint64_t start = 0) : start_(start) {}

    void Data(std::string_view bytes);
    void U8(std::uint8_t value);
    void U32(std::uint32_t value);
    void F32(float value);
    // A u32 length and the Shift-JIS bytes.
    void String(std::string_view text);
    // A stored reference: address, base and count.
    void Ref(std::uint32_t address, std::uint32_t base, std::uint32_t count);

    const std::string& Bytes() const { return bytes_; }

private:
    std::uint64_t start_;
    std::string bytes_;
};

} // namespace tools
