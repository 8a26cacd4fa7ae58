#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Flag bits of a sound effect.
constexpr std::uint32_t LSE_FLAG_3D = 0x1;    // positioned by its source
constexpr std::uint32_t LSE_FLAG_VOICE = 0x2; // asks for deferred voice location
constexpr std::uint32_t LSE_FLAG_SLAVE = 0x4; // follows its source every frame
constexpr std::uint32_t LSE_FLAG_STOP = 0x8;  // stops when its owner releases it

// What a group file ("prp") says of one effect.
struct LSeEffectSetting {
    std::uint32_t count = 1;
    std::uint32_t flags = 0;
    std::uint32_t priority = 0xFFFFFFFF;
    // The WAVE file without its extension; empty for a silent effect.
    std::string name;
};

// A sound-effect group file as the sound-effect manager reads it: Shift-JIS
// lines, "@prop" defaults and numbered "@se" effects with key=value pairs.
struct LSeGroupFile {
    // Effect numbers beyond this are broken data, not a request for memory.
    static constexpr std::uint32_t kLargestEffect = 4095;
    // Voice slots of one effect; more are cut to this.
    static constexpr std::uint32_t kMostVoices = 256;

    // Reads the text up to its first NUL. Effect numbers without a line of
    // their own are silent effects with the defaults. False, with the
    // message naming the file, for an effect number above kLargestEffect.
    bool Parse(const char* text, const char* fileName, std::string& error);

    LSeEffectSetting defaults;
    // One per number from 0 to the highest number in the file.
    std::vector<LSeEffectSetting> effects;
};
