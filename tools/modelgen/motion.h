#pragma once

#include "tools/l3do/l3do_description.h"
#include "tools/modelgen/skeleton.h"

#include <cstdint>
#include <string>
#include <vector>

// The figures' motion presets: idle, walk, attack, shot, damage and down.
namespace tools::modelgen {

// What a preset needs to know of the figure it moves.
struct Rig {
    std::vector<Joint> joints;
    std::vector<std::uint32_t> boneNumbers; // per joint, 1-based
    std::string partName;
    std::uint32_t part = 1;
    std::uint32_t partGroup = 1;
    float height = 1;
    std::string hand;           // bone the attack and the shot come from
    std::string attackGroup;    // collision group the hit window switches
    std::uint32_t blinkMap = 0; // morph map of the blink, 0 for none
    std::uint32_t soundGroup = 0;
    std::vector<std::uint32_t> hitSounds; // the first, or one of all at random
    std::uint32_t shotSound = 0;
    std::uint32_t hitEffect = 0; // root of the model's own effect file
};

// The names of the presets.
const std::vector<std::string>& MotionPresetNames();

// The preset's animation under `name`. Bones the rig lacks are left still.
// Throws std::invalid_argument for an unknown preset.
l3do::Anim MotionPreset(const std::string& preset, const std::string& name, const Rig& rig);

} // namespace tools::modelgen
