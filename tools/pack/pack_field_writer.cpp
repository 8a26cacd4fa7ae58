// Pack writer: the fields of the engine's data files, coded by stream position as the pack field codec reads them.

#include "tools/pack/pack_field_writer.h"

#include <cstring>

namespace tools {

// Masks with the absolute stream position, so separate calls continue one sequence; a writer
// started at 0x1FE XORs its first three bytes with 0xFE, 0xFF and 0x00.
void PackFieldWriter::Data(std::string_view bytes)
{
    for (char byte : bytes) {
        const std::uint64_t position = start_ + bytes_.size();
        bytes_ += static_cast<char>(static_cast<unsigned char>(byte) ^ (position & 0xFF));
    }
}

void PackFieldWriter::U8(std::uint8_t value)
{
    Data(std::string_view(reinterpret_cast<const char*>(&value), 1));
}

void PackFieldWriter::U32(std::uint32_t value)
{
    // Least significant byte first: 0x11223344 goes out as 44 33 22 11 before masking.
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    Data(std::string_view(bytes, 4));
}

void PackFieldWriter::F32(float value)
{
    // memcpy takes the float's bit pattern without aliasing it.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    U32(bits);
}

void PackFieldWriter::String(std::string_view text)
{
    // The length counts bytes, not characters.
    U32(static_cast<std::uint32_t>(text.size()));
    Data(text);
}

void PackFieldWriter::Ref(std::uint32_t address, std::uint32_t base, std::uint32_t count)
{
    U32(address);
    U32(base);
    U32(count);
}

} // namespace tools
