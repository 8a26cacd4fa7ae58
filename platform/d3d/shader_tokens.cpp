/*
 * Walks Direct3D shader token streams and builds and reads the GLSL comment blocks shaders carry.
 * The walkers skip comment payloads by their length field, and they skip instruction operands by
 * the length field only from shader model 2 on. measureShader checks a raw buffer and finds its
 * length. findShaderComment and glslSource work on a measured stream, and makeGlslShader builds
 * one such stream around source text.
 */
#include "platform/d3d/shader_tokens.h"

#include <cstring>

namespace d3d9 {

namespace {

constexpr uint32_t kCommentMask = 0x8000FFFF;
constexpr uint32_t kCommentOpcode = 0x0000FFFE;
// The length field has 15 bits, so this is the most tokens one comment's payload can hold.
constexpr size_t kMaxCommentLength = 0x7FFF;

bool isComment(uint32_t token) { return (token & kCommentMask) == kCommentOpcode; }
uint32_t commentLength(uint32_t token) { return token >> 16 & 0x7FFF; }

uint32_t majorVersion(uint32_t versionToken) { return versionToken >> 8 & 0xFF; }

// The position after the token at `at`: past a comment's payload, and from
// shader model 2 on past an instruction's operands (before that, operands
// are walked one token at a time).
size_t nextToken(uint32_t versionToken, uint32_t token, size_t at)
{
    // A comment at 1 with length 4 puts the next token at 6.
    if (isComment(token)) return at + 1 + size_t{commentLength(token)};
    // For model 2 and up, bits 24 to 27 give the operand count, so an instruction at 5 with a
    // count of 3 leads to 9.
    return at + 1 + (majorVersion(versionToken) >= 2 ? size_t{token >> 24 & 0xF} : 0);
}

}  // namespace

bool shaderKindOfVersion(uint32_t versionToken, ShaderKind& kind)
{
    const uint32_t major = majorVersion(versionToken);
    if (major < 1 || major > 3) return false;
    switch (versionToken >> 16) {
    case 0xFFFE:
        kind = ShaderKind::Vertex;
        return true;
    case 0xFFFF:
        kind = ShaderKind::Pixel;
        return true;
    default:
        return false;
    }
}

size_t measureShader(ShaderKind kind, const uint32_t* tokens, size_t byteCount)
{
    if (!tokens || byteCount % sizeof(uint32_t) != 0) return 0;
    const size_t count = byteCount / sizeof(uint32_t);
    ShaderKind announced{};
    // The stream needs at least a version token and an end token, and the version must announce
    // the kind asked for.
    if (count < 2 || !shaderKindOfVersion(tokens[0], announced) || announced != kind) return 0;
    size_t at = 1;
    while (at < count) {
        // The walk only lands on instruction and comment tokens, so an end value sitting inside a
        // comment payload does not stop it.
        if (tokens[at] == kShaderEndToken) return at + 1;
        at = nextToken(tokens[0], tokens[at], at);
    }
    return 0;
}

std::span<const uint32_t> findShaderComment(std::span<const uint32_t> tokens, uint32_t tag)
{
    size_t at = 1;
    while (at < tokens.size() && tokens[at] != kShaderEndToken) {
        const uint32_t token = tokens[at];
        const size_t next = nextToken(tokens[0], token, at);
        // Stops when the token's block would run past the stream; this also keeps `at + 1` in
        // range for the tag read below.
        if (next > tokens.size()) break;
        if (isComment(token) && commentLength(token) >= 1 && tokens[at + 1] == tag) {
            // The payload after the tag is one token shorter than the comment's length.
            return tokens.subspan(at + 2, commentLength(token) - 1);
        }
        at = next;
    }
    return {};
}

std::vector<uint32_t> makeGlslShader(uint32_t versionToken, std::string_view source)
{
    // Source of 8 bytes gives 3 tokens, the last all NUL; source of 10 gives 3 tokens with two NUL
    // bytes.
    const size_t textTokens = source.size() / sizeof(uint32_t) + 1;  // room for a NUL
    // The comment length also counts the tag token, hence the +1.
    if (textTokens + 1 > kMaxCommentLength) return {};
    std::vector<uint32_t> stream;
    // The extra 4 are the version token, the comment token, the tag and the end token.
    stream.reserve(textTokens + 4);
    stream.push_back(versionToken);
    stream.push_back(static_cast<uint32_t>((textTokens + 1) << 16) | kCommentOpcode);
    stream.push_back(kGlslTag);
    const size_t textStart = stream.size();
    stream.resize(textStart + textTokens, 0);
    std::memcpy(stream.data() + textStart, source.data(), source.size());
    stream.push_back(kShaderEndToken);
    return stream;
}

std::string glslSource(std::span<const uint32_t> tokens)
{
    const std::span<const uint32_t> payload = findShaderComment(tokens, kGlslTag);
    std::string text(payload.size() * sizeof(uint32_t), '\0');
    if (!payload.empty()) std::memcpy(text.data(), payload.data(), text.size());
    // Cuts at the first NUL; a payload with none ends at the string's own terminator, and no
    // comment gives an empty string.
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace d3d9
