#pragma once

#include "tools/modelgen/model_builder.h"

#include <string>

namespace tools::modelgen {

struct StageOptions {
    // The model's name; its textures are named after it.
    std::string name = "stage";
    float size = 20;       // the floor's side
    std::uint32_t cells = 10;
    float wallHeight = 3;
};

// Parts "floor" (a grid), "wall" (four walls round it), "sky" (a dome over
// it) and "prop" (a cone by a corner) in the part group "stage"; the
// animation "start" turns the prop about its own axis and starts a texture
// animation that scrolls and waves the sky. Throws std::invalid_argument
// for a bad option.
Generated BuildStage(const StageOptions& options);

} // namespace tools::modelgen
