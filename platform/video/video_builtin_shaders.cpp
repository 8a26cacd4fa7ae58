// Video device: the token streams of its colour-only shader pair, carrying their GLSL.

#include "platform/video/video_builtin_shaders.h"

#include <vector>

#include "platform/d3d/d3d9_caps.h"
#include "platform/d3d/shader_tokens.h"

namespace {

// Each output coordinate is the dot product of the position with one of the rows c[0] to c[3].
constexpr const char* kVertexText = R"(void main()
{
    oPos = vec4(dot(vPosition, c[0]), dot(vPosition, c[1]), dot(vPosition, c[2]), dot(vPosition, c[3]));
    oD0 = vDiffuse;
}
)";

constexpr const char* kPixelText = R"(void main()
{
    oC0 = vDiffuse;
}
)";

} // namespace

std::span<const uint32_t> kovMswVideoBuiltinVertexShader()
{
    // Built on the first call only; the span views a function-local static, so it stays valid for
    // the rest of the program.
    static const std::vector<uint32_t> tokens = d3d9::makeGlslShader(D3DVS_VERSION(2, 0), kVertexText);
    return tokens;
}

std::span<const uint32_t> kovMswVideoBuiltinPixelShader()
{
    static const std::vector<uint32_t> tokens = d3d9::makeGlslShader(D3DPS_VERSION(2, 0), kPixelText);
    return tokens;
}
