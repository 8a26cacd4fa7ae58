#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "platform/d3d/device_state.h"
#include "platform/d3d/gl/gl_shaders.h"
#include "platform/d3d/gl/gl_vertex_layout.h"

namespace d3d9 {

// The sets of states a device has drawn under or prepared. A software
// OpenGL builds code of its own at the first draw under each set of
// fixed-function states, samplers, program, target and vertex layout, and
// of the kinds of the bound textures (format, levels, whether their sides
// are powers of two) rather than the textures themselves; a draw under a
// set the device never met is where a frame waits for that.
class GlDrawStateSets {
public:
    // Notes the states a draw or a preparation runs under; true when the
    // device had not met them before. A draw whose states are the last
    // note's (no group changed) costs a few compares.
    bool note(const DeviceState& state, uint32_t pixelVariant, GLuint framebuffer, const GlVertexLayout* layout);

private:
    // What changes whenever the set can: the change counts of the state
    // groups the set holds, and what the driver itself picked.
    struct Stamp {
        std::array<uint64_t, 4> changes;
        uint32_t pixelVariant;
        GLuint framebuffer;
        const GlVertexLayout* layout;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct TextureKind {
        uint32_t format;
        uint32_t levels;
        bool powerOfTwoWidth;
        bool powerOfTwoHeight;
        friend bool operator==(const TextureKind&, const TextureKind&) = default;
    };
    struct Set {
        const void* vertexShader;
        const void* pixelShader;
        uint32_t pixelVariant;
        GLuint framebuffer;
        const GlVertexLayout* layout;
        std::array<TextureKind, kGlStages> textures;
        std::array<uint32_t, kRenderStateCount> renderStates;
        std::array<std::array<uint32_t, kSamplerStateCount>, kGlStages> samplers;
        friend bool operator==(const Set&, const Set&) = default;
    };
    struct SetHash {
        size_t operator()(const Set& set) const;
    };

    std::unordered_set<Set, SetHash> seen_;
    Stamp last_{};
};

}  // namespace d3d9
