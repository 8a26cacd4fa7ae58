#pragma once

#include "tools/effect/effect_description.h"
#include "tools/modelgen/texture.h"

#include <cstdint>
#include <vector>

namespace tools::modelgen {

// Roots of the generated effect file, by number.
enum EffectRoot : std::uint32_t {
    kHitSpark = 0,   // a billboard image sequence fading out, two sparks flying off
    kDustRing = 1,   // a cross of three quads growing and fading
    kSlashTrail = 2, // a ribbon between the trail points of the event that starts it
    kSpinningAura = 3, // a cone turning round the owner until the owner lets go
    kSoundCue = 4,   // one sound and nothing drawn
    kEffectRootCount = 5
};

struct EffectSet {
    effect::Definition definition;
    // Texture i of the definition, stored under the definition's name
    // followed by i.
    std::vector<Picture> textures;
    effect::EffectFile effects;
};

// The effects and the tables they draw with. Nothing is random, so an
// effect draws the same pixels each time it plays. `soundGroup` and
// `sound` are what the sound cue plays.
EffectSet BuildEffects(std::uint32_t soundGroup, std::uint32_t sound);

} // namespace tools::modelgen
