#pragma once

#include "render/math/l3dmath.h"
#include "render/shaders/l3d_shader_registers.h"

#include <cstdint>
#include <initializer_list>

class L3DDevice;

// Vertex-shader constants gathered before they go to the device in one call.
class L3DConstantBlock {
public:
    static constexpr std::uint32_t kRegisters = 16;

    // The components of a layout's slot from `values`, as many as the slot
    // has.
    void Set(const L3D_SHADER_SLOT& slot, std::initializer_list<float> values);
    void Set(const L3D_SHADER_SLOT& slot, const LVec3& xyz, float w) { Set(slot, {xyz.x, xyz.y, xyz.z, w}); }
    // Four floats.
    void Set(const L3D_SHADER_SLOT& slot, const float* value) { Set(slot, {value[0], value[1], value[2], value[3]}); }
    // The first `rows` rows of `m` from register `index` on.
    void SetRows(std::uint32_t index, const LMat& m, std::uint32_t rows);
    // Registers 0 .. count - 1 of the block to the device from register
    // `first` on.
    void Send(L3DDevice& device, std::uint32_t first, std::uint32_t count) const;

private:
    float registers_[kRegisters][4] = {};
};

static_assert(l3dShaderLayoutsFit(L3DConstantBlock::kRegisters), "every layout fits the constant block");

// v / |v|; the zero vector (or one whose length is not finite) stays as it
// is, so a missing light lights nothing.
LVec3 l3dSafeNormalize(const LVec3& v);
LVec3 l3dHalf(const LVec3& v);

// The point that clip-space (0, 0, 0, 1) comes from through the inverse
// `inverse` of a transform to clip space, as a unit vector.
LVec3 l3dClipOriginDirection(const LMat& inverse);

// What a part drawn without blend weights needs in its own space.
struct L3D_OBJECT_SPACE {
    LMat transform; // transpose(world x view-projection)
    LVec3 light;    // light x the inverse of the world's upper 3 x 3, unit
    LVec3 fur;      // the same for the fur vector
    LVec3 eye;      // clip origin through the inverse of world x view-projection
};

// A singular world matrix counts as the identity.
L3D_OBJECT_SPACE l3dObjectSpace(const LMat& world, const LMat& viewProj, const LVec3& light, const LVec3& fur);
