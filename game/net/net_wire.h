#pragma once

#include <cstddef>
#include <cstdint>

// What travels between the two copies of a match: 32-bit words in
// little-endian order and 5-byte packets (a type byte, then a word), with no
// framing beyond their fixed sizes.

// The set-up's first word, which both sides send and expect back.
inline constexpr uint32_t NET_CONFIG_MAGIC = 0x01020304u;

// Words of the lock-step.
inline constexpr uint32_t NET_HELLO = 0xB829EF55u;
inline constexpr uint32_t NET_HELLO_REPLY = 0x55FE928Bu;
inline constexpr uint32_t NET_START = 0x534BDFA5u;
inline constexpr uint32_t NET_START_REPLY = 0xADFE56A7u;
inline constexpr uint32_t NET_END = 0xF7E854B3u;
inline constexpr uint32_t NET_END_REPLY = 0xE90A4E5Bu;

// Packet types.
inline constexpr uint8_t NET_INPUT_FROM_CLIENT = 0xAB;
inline constexpr uint8_t NET_INPUT_FROM_SERVER = 0x34;
inline constexpr uint8_t NET_STOP_FROM_CLIENT = 0xE3;
inline constexpr uint8_t NET_STOP_FROM_SERVER = 0x87;

inline constexpr size_t NET_WORD_SIZE = 4;
inline constexpr size_t NET_PACKET_SIZE = 5;

struct NetPacket {
    uint8_t type;
    uint32_t word;
};

inline void netPutWord(uint8_t* out, uint32_t word)
{
    for (size_t i = 0; i < NET_WORD_SIZE; ++i)
        out[i] = static_cast<uint8_t>(word >> (8 * i));
}

inline uint32_t netGetWord(const uint8_t* in)
{
    uint32_t word = 0;
    for (size_t i = 0; i < NET_WORD_SIZE; ++i)
        word |= static_cast<uint32_t>(in[i]) << (8 * i);
    return word;
}

inline void netPutPacket(uint8_t* out, const NetPacket& packet)
{
    out[0] = packet.type;
    netPutWord(out + 1, packet.word);
}

inline NetPacket netGetPacket(const uint8_t* in)
{
    return NetPacket{in[0], netGetWord(in + 1)};
}
