#include "tools/effect/effect_description.h"

namespace tools::effect {

namespace {

struct TypeInfo {
    const char* name;
    std::uint8_t params;
    std::uint16_t integerSlots; // bit i: slot i
};

constexpr TypeInfo kTypes[kEventTypeCount] = {
    {"END", 0, 0},
    {"JUMP", 2, 0x3},
    {"SPAWN", 1, 0x1},
    {"IMAGE", 3, 0x7},
    {"IMAGE_SEQUENCE", 5, 0x1F},
    {"IMAGE_RANDOM", 5, 0x1F},
    {"IMAGE_PICK", 4, 0xF},
    {"IMAGE_STOP", 0, 0},
    {"COLOR", 4, 0},
    {"COLOR_ADD", 4, 0},
    {"COLOR_RANDOM", 9, 0x100},
    {"COLOR_PICK", 8, 0},
    {"COLOR_STOP", 0, 0},
    {"MOVE", 3, 0},
    {"MOVE_ADD", 3, 0},
    {"MOVE_RANDOM", 7, 0x40},
    {"MOVE_PICK", 6, 0},
    {"MOVE_STOP", 0, 0},
    {"SCALE", 3, 0},
    {"SCALE_ADD", 3, 0},
    {"SCALE_RANDOM", 7, 0x40},
    {"SCALE_PICK", 6, 0},
    {"SCALE_STOP", 0, 0},
    {"TURN", 4, 0},
    {"SPIN", 4, 0},
    {"TURN_RANDOM", 9, 0x100},
    {"TURN_PICK", 8, 0},
    {"SPIN_STOP", 0, 0},
    {"SOUND", 2, 0x3},
    {"COLOR_ADD_PICK", 8, 0},
    {"MOVE_ADD_PICK", 6, 0},
    {"SCALE_ADD_PICK", 6, 0},
    {"SPIN_PICK", 8, 0},
    {"SCALE2_RANDOM", 5, 0x10},
    {"SCALE2_PICK", 4, 0},
    {"SCALE2_ADD_PICK", 4, 0},
    {"SCALE1_RANDOM", 3, 0x4},
    {"SCALE1_PICK", 2, 0},
    {"SCALE1_ADD_PICK", 2, 0},
    {"TRAIL", 2, 0x3},
};

} // namespace

std::uint32_t EventParamCount(std::uint32_t type)
{
    return type < kEventTypeCount ? kTypes[type].params : 0;
}

bool IsIntegerSlot(std::uint32_t type, std::uint32_t slot)
{
    // Unknown types store whole words.
    return type >= kEventTypeCount || slot >= 16 || ((kTypes[type].integerSlots >> slot) & 1) != 0;
}

std::string EventTypeName(std::uint32_t type)
{
    return type < kEventTypeCount ? kTypes[type].name : "";
}

bool EventTypeFromName(const std::string& name, std::uint32_t& type)
{
    for (std::uint32_t t = 0; t < kEventTypeCount; ++t) {
        if (name == kTypes[t].name) {
            type = t;
            return true;
        }
    }
    return false;
}

} // namespace tools::effect
