#include "platform/d3d/gl/gl_shaders.h"

#include <string>

namespace d3d9 {

namespace {

constexpr const char* kVertexPrologue = R"(#version 330 core
layout(std140) uniform VertexConstants { vec4 c[256]; };
layout(std140) uniform ViewportFix { vec4 d3d_viewportFix; };
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec4 vBlendWeight;
layout(location = 2) in vec4 vBlendIndices;
layout(location = 3) in vec4 vNormal;
layout(location = 4) in vec4 vDiffuse;
layout(location = 5) in vec4 vSpecular;
layout(location = 6) in vec4 vTexCoord0;
layout(location = 7) in vec4 vTexCoord1;
layout(location = 8) in vec4 vTexCoord2;
layout(location = 9) in vec4 vTexCoord3;
out vec4 d3d_diffuse;
out vec4 d3d_texCoord0;
out vec4 d3d_texCoord1;
out vec4 d3d_texCoord2;
out vec4 d3d_texCoord3;
out float d3d_fog;
vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);
vec4 oD0 = vec4(1.0);
vec4 oT0 = vec4(0.0, 0.0, 0.0, 1.0);
vec4 oT1 = vec4(0.0, 0.0, 0.0, 1.0);
vec4 oT2 = vec4(0.0, 0.0, 0.0, 1.0);
vec4 oT3 = vec4(0.0, 0.0, 0.0, 1.0);
float oFog = 1.0;
#define main d3d_shaderMain
#line 1 1
)";

// d3d_viewportFix holds (1 / viewport width, 1 / viewport height): half a
// pixel in normalised coordinates.
constexpr const char* kVertexEpilogue = R"(
#undef main
void main()
{
    d3d_shaderMain();
    gl_Position = vec4(oPos.x + oPos.w * d3d_viewportFix.x, oPos.w * d3d_viewportFix.y - oPos.y, DEPTH, oPos.w);
    d3d_diffuse = clamp(oD0, 0.0, 1.0);
    d3d_texCoord0 = oT0;
    d3d_texCoord1 = oT1;
    d3d_texCoord2 = oT2;
    d3d_texCoord3 = oT3;
    d3d_fog = oFog;
}
)";

constexpr const char* kPassThrough = R"(void main()
{
    oPos = vec4(vPosition.xyz, 1.0);
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
    oT1 = vTexCoord1;
    oT2 = vTexCoord2;
    oT3 = vTexCoord3;
}
)";

// What every fragment shader of a device shares: the vertex epilogue's
// outputs, the samplers of the emulated stages, the PixelStage block, and
// the alpha test and fog that follow the pixel stage or a pixel shader.
constexpr const char* kFragmentCommon = R"(#version 330 core
in vec4 d3d_diffuse;
in vec4 d3d_texCoord0;
in vec4 d3d_texCoord1;
in vec4 d3d_texCoord2;
in vec4 d3d_texCoord3;
in float d3d_fog;
out vec4 d3d_fragColor;
uniform sampler2D d3d_sampler0;
uniform sampler2D d3d_sampler1;
uniform sampler2D d3d_sampler2;
uniform sampler2D d3d_sampler3;
layout(std140) uniform PixelStage {
    ivec4 d3d_colorStage[4];
    ivec4 d3d_alphaStage[4];
    vec4 d3d_textureFactor;
    vec4 d3d_fogColor;
    ivec4 d3d_tests;
};

// Direct3D's comparison functions 1 (never) to 8 (always).
bool d3d_passes(int func, int value, int reference)
{
    if (func == 1) return false;
    if (func == 2) return value < reference;
    if (func == 3) return value == reference;
    if (func == 4) return value <= reference;
    if (func == 5) return value > reference;
    if (func == 6) return value != reference;
    if (func == 7) return value >= reference;
    return true;
}

void d3d_output(vec4 colour)
{
    if (!d3d_passes(d3d_tests.x, int(colour.a * 255.0 + 0.5), d3d_tests.y)) discard;
    if (d3d_tests.z != 0) colour.rgb = mix(d3d_fogColor.rgb, colour.rgb, clamp(d3d_fog, 0.0, 1.0));
    d3d_fragColor = colour;
}
)";

// The stages in use come in as D3D_STAGES, before this text.
constexpr const char* kPixelStage = R"(

vec2 coordinates(int set)
{
    if (set == 1) return d3d_texCoord1.xy;
    if (set == 2) return d3d_texCoord2.xy;
    if (set == 3) return d3d_texCoord3.xy;
    return d3d_texCoord0.xy;
}

// Arguments and operations are picked by weights of which one is 1, not by
// branches, which a software rasteriser would all compute anyway.

// Sources: 0 diffuse, 1 current, 2 texture, 3 texture factor.
vec4 argument(int source, vec4 current, vec4 texel)
{
    vec4 pick = vec4(equal(ivec4(source), ivec4(0, 1, 2, 3)));
    return mat4(d3d_diffuse, current, texel, d3d_textureFactor) * pick;
}

// Operations: 2 first argument, 3 second, 4 product, 7 saturated sum;
// others leave the current value.
vec4 operate(int op, vec4 first, vec4 second, vec4 current)
{
    vec4 pick = vec4(equal(ivec4(op), ivec4(2, 3, 4, 7)));
    return mat4(first, second, first * second, min(first + second, vec4(1.0))) * pick +
           current * (1.0 - dot(pick, vec4(1.0)));
}

vec4 runStage(sampler2D image, ivec4 colorStage, ivec4 alphaStage, vec4 current)
{
    vec4 texel = alphaStage.w != 0 ? texture(image, coordinates(colorStage.w)) : vec4(0.0, 0.0, 0.0, 1.0);
    vec3 rgb = operate(colorStage.x, argument(colorStage.y, current, texel), argument(colorStage.z, current, texel),
                       current).rgb;
    float alpha = operate(alphaStage.x, argument(alphaStage.y, current, texel), argument(alphaStage.z, current, texel),
                          current).a;
    return vec4(rgb, alpha);
}

void main()
{
    vec4 current = d3d_diffuse;
#if D3D_STAGES > 0
    current = runStage(d3d_sampler0, d3d_colorStage[0], d3d_alphaStage[0], current);
#endif
#if D3D_STAGES > 1
    current = runStage(d3d_sampler1, d3d_colorStage[1], d3d_alphaStage[1], current);
#endif
#if D3D_STAGES > 2
    current = runStage(d3d_sampler2, d3d_colorStage[2], d3d_alphaStage[2], current);
#endif
#if D3D_STAGES > 3
    current = runStage(d3d_sampler3, d3d_colorStage[3], d3d_alphaStage[3], current);
#endif
    d3d_output(current);
}
)";

constexpr const char* kPixelPrologue = R"(
vec4 vDiffuse;
vec4 vTexCoord0;
vec4 vTexCoord1;
vec4 vTexCoord2;
vec4 vTexCoord3;
vec4 oC0 = vec4(0.0, 0.0, 0.0, 1.0);
#define s0 d3d_sampler0
#define s1 d3d_sampler1
#define s2 d3d_sampler2
#define s3 d3d_sampler3
#define main d3d_shaderMain
#line 1 1
)";

constexpr const char* kPixelEpilogue = R"(
#undef main
void main()
{
    vDiffuse = d3d_diffuse;
    vTexCoord0 = d3d_texCoord0;
    vTexCoord1 = d3d_texCoord1;
    vTexCoord2 = d3d_texCoord2;
    vTexCoord3 = d3d_texCoord3;
    d3d_shaderMain();
    d3d_output(oC0);
}
)";

void bindBlock(GLuint program, const char* name, GLuint binding)
{
    const GLuint index = glGetUniformBlockIndex(program, name);
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, binding);
}

std::string infoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    GLsizei written = 0;
    if (program) {
        glGetProgramInfoLog(object, length, &written, log.data());
    } else {
        glGetShaderInfoLog(object, length, &written, log.data());
    }
    log.resize(static_cast<size_t>(written));
    return log;
}

}  // namespace

std::string vertexShaderSource(std::string_view body, bool remapDepth)
{
    std::string epilogue = kVertexEpilogue;
    const size_t at = epilogue.find("DEPTH");
    epilogue.replace(at, 5, remapDepth ? "2.0 * oPos.z - oPos.w" : "oPos.z");
    std::string source = kVertexPrologue;
    source.append(body);
    source += epilogue;
    return source;
}

const char* passThroughVertexBody() { return kPassThrough; }

std::string pixelStageSource(unsigned stages)
{
    return kFragmentCommon + ("#define D3D_STAGES " + std::to_string(stages)) + kPixelStage;
}

std::string pixelShaderSource(std::string_view body)
{
    std::string source = kFragmentCommon;
    source += kPixelPrologue;
    source.append(body);
    source += kPixelEpilogue;
    return source;
}

GLuint compileGlShader(GLenum stage, const std::string& source, std::string& log)
{
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    log = infoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

GLuint linkGlProgram(GLuint vertexShader, GLuint fragmentShader, std::string& log)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    glDetachShader(program, vertexShader);
    glDetachShader(program, fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        log = infoLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    bindBlock(program, "VertexConstants", kVertexConstantsBinding);
    bindBlock(program, "PixelStage", kPixelStageBinding);
    bindBlock(program, "ViewportFix", kViewportFixBinding);
    glUseProgram(program);
    const char* samplers[kGlStages] = {"d3d_sampler0", "d3d_sampler1", "d3d_sampler2", "d3d_sampler3"};
    for (GLint unit = 0; unit < static_cast<GLint>(kGlStages); ++unit) {
        const GLint location = glGetUniformLocation(program, samplers[unit]);
        if (location >= 0) glUniform1i(location, unit);
    }
    return program;
}

}  // namespace d3d9
