#pragma once

#include "tools/effect/effect_description.h"

#include <string>

namespace tools::effect {

// The file bytes of a description, scrambled by the pack field codec as the
// engine reads them.
std::string WriteDefinition(const Definition& definition);
std::string WriteEffects(const EffectFile& file);

} // namespace tools::effect
