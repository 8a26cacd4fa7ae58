/*
 * Decides whether a draw runs under a set of states not met before. note first compares a cheap
 * stamp against the last call's: change counts of the state groups plus the driver's own picks.
 * Only when the stamp differs does it build a full Set and try to insert it into seen_, where
 * SetHash folds the set into one word.
 */
#include "platform/d3d/gl/gl_draw_state_sets.h"

#include <algorithm>
#include <bit>

#include "platform/d3d/texture9.h"

namespace d3d9 {

namespace {

// Folds one 64-bit word into the running hash: xor, multiply, then shift the high bits down, so
// words that differ only high up still change the low bits a hash table buckets by.
void mix(uint64_t& hash, uint64_t word)
{
    hash = (hash ^ word) * 0x100000001b3u;
    hash ^= hash >> 29;
}

// The states are kilobytes and a set is hashed at every draw under new
// states, so they go in a word at a time.
template <size_t N>
void mixWords(uint64_t& hash, const std::array<uint32_t, N>& values)
{
    size_t i = 0;
    // Packs element i into the low half and i+1 into the high half; for N = 5 this mixes (0,1),
    // then (2,3), and the lone element 4 goes in after the loop.
    for (; i + 1 < N; i += 2) mix(hash, uint64_t{values[i]} | uint64_t{values[i + 1]} << 32);
    if (i < N) mix(hash, values[i]);
}

}  // namespace

size_t GlDrawStateSets::SetHash::operator()(const Set& set) const
{
    uint64_t hash = 0xcbf29ce484222325u;
    mix(hash, reinterpret_cast<uintptr_t>(set.vertexShader));
    mix(hash, reinterpret_cast<uintptr_t>(set.pixelShader));
    // pixelVariant and framebuffer are 32 bits each, so they share one word.
    mix(hash, uint64_t{set.pixelVariant} | uint64_t{set.framebuffer} << 32);
    mix(hash, reinterpret_cast<uintptr_t>(set.layout));
    for (const TextureKind& texture : set.textures) {
        // Format fills the low half and levels the high; the two flags land in bits 62 and 63, on
        // top of the high bits of levels. Only equal sets need equal hashes, and the set's own
        // equality still tells such sets apart.
        mix(hash, uint64_t{texture.format} | uint64_t{texture.levels} << 32 |
                      uint64_t{texture.powerOfTwoWidth} << 62 | uint64_t{texture.powerOfTwoHeight} << 63);
    }
    mixWords(hash, set.renderStates);
    for (const auto& stage : set.samplers) mixWords(hash, stage);
    return static_cast<size_t>(hash);
}

bool GlDrawStateSets::note(const DeviceState& state, uint32_t pixelVariant, GLuint framebuffer,
                           const GlVertexLayout* layout)
{
    // Any state change bumps a group's count, so an equal stamp means nothing the set holds can
    // have changed since the last note.
    const Stamp stamp{{state.changeCount(StateGroup::RenderStates), state.changeCount(StateGroup::SamplerStates),
                       state.changeCount(StateGroup::Textures), state.changeCount(StateGroup::Shaders)},
                      pixelVariant,
                      framebuffer,
                      layout};
    // The emptiness check covers the first call, where last_ is still value-initialised and a
    // matching stamp must not skip recording. Otherwise an equal stamp means the previous call
    // already inserted this set.
    if (stamp == last_ && !seen_.empty()) return false;
    last_ = stamp;
    Set set{state.vertexShader, state.pixelShader, pixelVariant, framebuffer, layout, {}, state.renderStates, {}};
    for (unsigned stage = 0; stage < kGlStages; ++stage) {
        // An unbound stage keeps the zero TextureKind. A bound one is reduced to format, levels
        // and power-of-two sides, so swapping in another texture of the same kind keeps the same
        // set.
        if (const auto* texture = static_cast<const IDirect3DTexture9*>(state.textures[stage])) {
            set.textures[stage] = TextureKind{static_cast<uint32_t>(texture->format()), texture->levelCount(),
                                              std::has_single_bit(texture->width()),
                                              std::has_single_bit(texture->height())};
        }
    }
    std::copy_n(state.samplerStates.begin(), kGlStages, set.samplers.begin());
    // insert drops duplicates and reports whether the set was added, so seen_ holds each distinct
    // set once.
    return seen_.insert(set).second;
}

}  // namespace d3d9
