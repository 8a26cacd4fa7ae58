#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A record of the lounge program, the outside match-maker that starts the
// game for network play and writes fixed-size records into its pipe: the
// first says whether this copy hosts or joins (and where the host is), a
// later stop record ends the game.
enum : uint32_t {
    LOUNGE_STOP = 0,
    LOUNGE_HOST = 1,
    LOUNGE_JOIN = 2,
};

inline constexpr size_t LOUNGE_ADDRESS_OFFSET = 16;
inline constexpr size_t LOUNGE_ADDRESS_FIELD = 256;
// Characters of the address that are used.
inline constexpr size_t LOUNGE_ADDRESS_LIMIT = 100;

struct LoungeRecord {
    uint32_t command = LOUNGE_STOP; // native byte order
    std::u16string address; // the host to join: at most 100 characters
};

// Reads one whole record (Config::LOUNGE_RECORD_SIZE bytes). The address is the
// code page 932 text before the field's first zero byte (the whole field
// when it has none), converted and cut to 100 characters.
LoungeRecord loungeReadRecord(const void* bytes);
