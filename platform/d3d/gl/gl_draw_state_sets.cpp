#include "platform/d3d/gl/gl_draw_state_sets.h"

#include <algorithm>
#include <bit>

#include "platform/d3d/texture9.h"

namespace d3d9 {

namespace {

template <class T>
void mix(uint64_t& hash, const T& value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof value; ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
}

}  // namespace

size_t GlDrawStateSets::SetHash::operator()(const Set& set) const
{
    uint64_t hash = 14695981039346656037u;
    mix(hash, set.vertexShader);
    mix(hash, set.pixelShader);
    mix(hash, set.pixelVariant);
    mix(hash, set.framebuffer);
    mix(hash, set.layout);
    for (const TextureKind& texture : set.textures) {
        mix(hash, texture.format);
        mix(hash, texture.levels);
        mix(hash, texture.powerOfTwoWidth);
        mix(hash, texture.powerOfTwoHeight);
    }
    mix(hash, set.renderStates);
    mix(hash, set.samplers);
    return static_cast<size_t>(hash);
}

bool GlDrawStateSets::note(const DeviceState& state, uint32_t pixelVariant, GLuint framebuffer,
                           const GlVertexLayout* layout)
{
    Set set{state.vertexShader, state.pixelShader, pixelVariant, framebuffer, layout, {}, state.renderStates, {}};
    for (unsigned stage = 0; stage < kGlStages; ++stage) {
        if (const auto* texture = static_cast<const IDirect3DTexture9*>(state.textures[stage])) {
            set.textures[stage] = TextureKind{static_cast<uint32_t>(texture->format()), texture->levelCount(),
                                              std::has_single_bit(texture->width()),
                                              std::has_single_bit(texture->height())};
        }
    }
    std::copy_n(state.samplerStates.begin(), kGlStages, set.samplers.begin());
    return seen_.insert(set).second;
}

}  // namespace d3d9
