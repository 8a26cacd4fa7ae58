#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Shader token streams as the layer takes them: a version token, any
// instructions and comment blocks, and the end token. The back ends of this
// system do not run Direct3D byte code; a shader carries its source in a
// comment block tagged "GLSL".

namespace d3d9 {

enum class ShaderKind { Vertex, Pixel };

constexpr uint32_t kShaderEndToken = 0x0000FFFF;
constexpr uint32_t kGlslTag = 0x4C534C47;  // "GLSL" in token order

// The kind a version token announces, or false when it is not a version token
// of shader model 1 to 3.
bool shaderKindOfVersion(uint32_t versionToken, ShaderKind& kind);

// Walks a stream of `byteCount` bytes that must be a shader of `kind`: the
// version token, tokens and comment blocks that fit, and the end token.
// Returns the number of tokens up to and including the end token, 0 when the
// stream is malformed. Nothing beyond `byteCount` is read.
size_t measureShader(ShaderKind kind, const uint32_t* tokens, size_t byteCount);

// The payload (after its tag) of the first comment block tagged `tag` in a
// measured stream; empty when there is none.
std::span<const uint32_t> findShaderComment(std::span<const uint32_t> tokens, uint32_t tag);

// A stream holding `source` in a "GLSL" comment (NUL-padded to whole tokens);
// empty when the text is too long for one comment block.
std::vector<uint32_t> makeGlslShader(uint32_t versionToken, std::string_view source);

// The text of the "GLSL" comment of a measured stream, up to its first NUL.
std::string glslSource(std::span<const uint32_t> tokens);

}  // namespace d3d9
