#pragma once

#include "tools/modelgen/humanoid.h"
#include "tools/modelgen/model_builder.h"

#include <string>
#include <vector>

namespace tools::modelgen {

struct PropOptions {
    // The model's name; its texture is named after it.
    std::string name = "prop";
    std::string shape = "octahedron"; // or "coin"
    float radius = 0.2f;
    Rgb colour{250, 220, 80};
    // Names and presets (spin, shrink, burst, still) in file order; none
    // gives "normal" spin, "fadeout" shrink, "hit" burst and "erase" still.
    std::vector<AnimRequest> anims;
};

// One part "prop" in the part group "prop" with the collision group
// "attack" (type 4, one sphere round the shape, on from the start) and the
// requested animations. Throws std::invalid_argument for a bad option.
Generated BuildProp(const PropOptions& options);

} // namespace tools::modelgen
