#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3d/gl/gl_pixel_stage.h"

namespace d3d9 {

// The fragment shaders of the fixed-function pixel stage, one for each key
// that a draw has asked for, compiled at that first request. Each has a small
// number, by which a vertex shader keeps the programs linked with it.
class GlPixelVariants {
public:
    static constexpr uint32_t kNone = ~uint32_t{0};

    // The number of the key's shader; kNone and the compiler's log when it
    // does not compile (nothing is kept then).
    uint32_t variant(const PixelStageKey& key, std::string& log);
    GLuint shader(uint32_t variant) const { return shaders_[variant]; }
    size_t count() const { return shaders_.size(); }
    void release();

private:
    std::unordered_map<PixelStageKey, uint32_t, PixelStageKeyHash> numbers_;
    std::vector<GLuint> shaders_;
};

}  // namespace d3d9
