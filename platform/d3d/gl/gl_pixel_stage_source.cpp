#include "platform/d3d/gl/gl_pixel_stage_source.h"

#include "platform/d3d/gl/gl_shaders.h"

namespace d3d9 {

namespace {

std::string texelName(unsigned stage) { return "texel" + std::to_string(stage); }

// The GLSL of a source: diffuse, current, the stage's texel (opaque black
// without a texture), the texture factor, or zero.
std::string argument(uint8_t source, unsigned stage, bool samples)
{
    switch (source) {
    case D3DTA_DIFFUSE: return "d3d_diffuse";
    case D3DTA_CURRENT: return "current";
    case D3DTA_TEXTURE: return samples ? texelName(stage) : "vec4(0.0, 0.0, 0.0, 1.0)";
    case D3DTA_TFACTOR: return "d3d_textureFactor";
    default: return "vec4(0.0)";
    }
}

// The GLSL of an operation's row with the GLSL of its arguments in place of
// $1 and $2.
std::string operation(uint8_t op, uint8_t first, uint8_t second, unsigned stage, bool samples)
{
    const std::string_view glsl = stageOperation(op).glsl;
    std::string text;
    for (size_t i = 0; i < glsl.size(); ++i) {
        if (glsl[i] == '$' && i + 1 < glsl.size()) {
            text += argument(glsl[++i] == '1' ? first : second, stage, samples);
        } else {
            text += glsl[i];
        }
    }
    return text;
}

// The GLSL operator of Direct3D's comparisons 2 (less) to 7 (greater or
// equal).
const char* comparison(uint8_t func)
{
    static constexpr const char* kOperators[] = {"<", "==", "<=", ">", "!=", ">="};
    return kOperators[func - D3DCMP_LESS];
}

}  // namespace

std::string pixelStageSource(const PixelStageKey& key)
{
    std::string text = fragmentDeclarations();
    text += "void main()\n{\n    vec4 current = d3d_diffuse;\n";
    for (unsigned i = 0; i < key.stageCount; ++i) {
        const PixelStageKey::Stage& stage = key.stages[i];
        const bool samples = stage.samples != 0;
        if (samples) {
            text += "    vec4 " + texelName(i) + " = texture(d3d_sampler" + std::to_string(i) + ", d3d_texCoord" +
                    std::to_string(stage.coordinateSet) + ".xy);\n";
        }
        text += "    current = vec4(" + operation(stage.colorOp, stage.colorArg1, stage.colorArg2, i, samples) +
                ".rgb, " + operation(stage.alphaOp, stage.alphaArg1, stage.alphaArg2, i, samples) + ".a);\n";
    }
    if (key.alphaFunc == D3DCMP_NEVER) {
        text += "    discard;\n";
    } else if (key.alphaFunc != D3DCMP_ALWAYS) {
        text += std::string("    if (!(int(current.a * 255.0 + 0.5) ") + comparison(key.alphaFunc) +
                " d3d_tests.y)) discard;\n";
    }
    if (key.fog) text += "    current.rgb = mix(d3d_fogColor.rgb, current.rgb, clamp(d3d_fog, 0.0, 1.0));\n";
    text += "    d3d_fragColor = current;\n}\n";
    return text;
}

}  // namespace d3d9
