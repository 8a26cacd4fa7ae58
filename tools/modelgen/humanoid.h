#pragma once

#include "tools/modelgen/model_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools::modelgen {

struct AnimRequest {
    std::string name;
    std::string preset;
};

struct HumanoidOptions {
    // The model's name; its textures are named after it.
    std::string name = "figure";
    std::uint32_t bones = 5; // 5 or 18
    float height = 1.8f;
    bool weapon = false;
    bool blink = false;
    // In file order; none gives every preset under its own name.
    std::vector<AnimRequest> anims;
    std::uint32_t soundGroup = 0;
    std::vector<std::uint32_t> hitSounds{0, 1, 2};
    std::uint32_t shotSound = 3;
    std::uint32_t hitEffect = 0;
    // Colours of the cloth's checks and of the skin.
    Rgb cloth{200, 40, 40};
    Rgb skin{230, 190, 150};
};

// A figure as one skinned part "body" (materials "skin" and "cloth"), with
// an optional part "weapon" hung from the hand through the part group
// "body", collision groups "cylinder" (type 0), "body" (type 3) and
// "attack" (type 4, off at start), an optional morph map "blink", and the
// requested animations. Throws std::invalid_argument for a bad option.
Generated BuildHumanoid(const HumanoidOptions& options);

} // namespace tools::modelgen
