/*
 * Compiles one fragment shader per distinct key on first request and returns its number, an index
 * into shaders_. A failed compile returns kNone and caches nothing, so that key is compiled again
 * next time.
 */
#include "platform/d3d/gl/gl_pixel_variants.h"

#include "platform/d3d/gl/gl_pixel_stage_source.h"
#include "platform/d3d/gl/gl_shaders.h"

namespace d3d9 {

uint32_t GlPixelVariants::variant(const PixelStageKey& key, std::string& log)
{
    const auto found = numbers_.find(key);
    if (found != numbers_.end()) return found->second;
    const GLuint shader = compileGlShader(GL_FRAGMENT_SHADER, pixelStageSource(key), log);
    if (shader == 0) return kNone;
    const auto number = static_cast<uint32_t>(shaders_.size());
    shaders_.push_back(shader);
    numbers_.emplace(key, number);
    return number;
}

void GlPixelVariants::release()
{
    for (GLuint shader : shaders_) glDeleteShader(shader);
    shaders_.clear();
    // Numbers restart at 0 afterwards.
    numbers_.clear();
}

}  // namespace d3d9
