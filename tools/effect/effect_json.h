#pragma once

#include "tools/effect/effect_description.h"

#include <string>

namespace tools::effect {

// Descriptions from JSON text. Every key is optional (missing ones keep
// their defaults); vectors are arrays of numbers.
//   definition: {"version", "textures": [mipmap flags], "images": [{"texture",
//     "area": [l, t, r, b], "pivot": [x, y], "color": [r, g, b, a], "blend"}],
//     "models": [{"vertices": [{"position", "color", "uv"}], "indices": []}]}
//   effect file: {"version", "roots": [{"flags", "root": PART,
//     "parts": [PART]}]} with PART = {"flags", "events": [{"frame",
//     "type": name without its prefix ("IMAGE") or number, "params": []}]}
// A known event type takes exactly its parameter count, and its integer
// slots take whole numbers that fit 32 bits. Throws std::runtime_error
// naming what is wrong.
Definition DefinitionFromJson(const std::string& json);
EffectFile EffectsFromJson(const std::string& json);

} // namespace tools::effect
