#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>

// Vertex shaders of this system are GLSL carried in a Direct3D-9-style token
// stream. Their text is compiled between a prologue and an epilogue that give
// it the world of a Direct3D 9 vertex shader:
//
//   vec4 c[256];              the constant registers (SetVertexShaderConstantF)
//   vec4 vPosition, vBlendWeight, vBlendIndices, vNormal, vDiffuse,
//        vSpecular, vTexCoord0 .. vTexCoord3
//                             the vertex inputs, by meaning; colours (and the
//                             blend indices of the renderer's vertex) read
//                             like a D3DCOLOR: the bytes b0 b1 b2 b3 of the
//                             vertex arrive as (b2, b1, b0, b3) / 255
//   vec4 oPos, oD0, oT0 .. oT3; float oFog
//                             the outputs: clip position with depth 0..w,
//                             diffuse colour (white unless written, clamped
//                             to 0..1), texture coordinates (xy used), and
//                             the fog factor (1: no fog)
//
// The text defines `void main()`. The epilogue moves oPos by Direct3D's
// half-pixel convention (pixel centres at whole coordinates), turns its y
// over so that row 0 of every target is the top row, as in Direct3D, and maps
// its depth range onto OpenGL's when clip control cannot.

namespace d3d9 {

// Uniform-block binding points shared by every program of a device.
constexpr GLuint kVertexConstantsBinding = 0;
constexpr GLuint kPixelStageBinding = 1;
constexpr GLuint kViewportFixBinding = 2;

// Texture stages the pixel stage emulates.
constexpr unsigned kGlStages = 4;

// The complete vertex shader for a body of our GLSL.
std::string vertexShaderSource(std::string_view body, bool remapDepth);

// The vertex inputs as the prologue declares them, a line
// `layout(location = N) in vec4 name;` each, at their GlAttributeLocation.
const std::string& vertexInputDeclarations();

// The body used when no vertex shader is bound: positions, the diffuse
// colour and texture coordinates pass through unchanged.
const char* passThroughVertexBody();

// The start of every fragment shader: `#version`, the inputs the vertex
// epilogue writes (d3d_diffuse, d3d_texCoord0 .. 3, d3d_fog), the output
// d3d_fragColor, the samplers d3d_sampler0 .. 3 of the stages and the
// PixelStage block (gl_pixel_stage.h).
const char* fragmentDeclarations();

// Pixel shaders are GLSL in a token stream too. Their text reads
//
//   vec4 vDiffuse, vTexCoord0 .. vTexCoord3
//                             the interpolated colour and texture coordinates
//   sampler2D s0 .. s3        the textures of stages 0 to 3
//
// and writes `vec4 oC0` (opaque black unless written). While one is bound it
// replaces the fixed-function pixel stage; the alpha test and fog still
// follow it. The complete fragment shader for a body of our GLSL:
std::string pixelShaderSource(std::string_view body);

// Compiles one stage; 0 and the compiler's log on failure.
GLuint compileGlShader(GLenum stage, const std::string& source, std::string& log);

// Links a vertex and a fragment shader and binds the program's uniform
// blocks and samplers; 0 and the linker's log on failure.
GLuint linkGlProgram(GLuint vertexShader, GLuint fragmentShader, std::string& log);

}  // namespace d3d9
