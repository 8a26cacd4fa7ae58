#include "platform/d3d/shader_tokens.h"

#include <cstring>

namespace d3d9 {

namespace {

constexpr uint32_t kCommentMask = 0x8000FFFF;
constexpr uint32_t kCommentOpcode = 0x0000FFFE;
constexpr size_t kMaxCommentLength = 0x7FFF;

bool isComment(uint32_t token) { return (token & kCommentMask) == kCommentOpcode; }
uint32_t commentLength(uint32_t token) { return token >> 16 & 0x7FFF; }

uint32_t majorVersion(uint32_t versionToken) { return versionToken >> 8 & 0xFF; }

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
    if (count < 2 || !shaderKindOfVersion(tokens[0], announced) || announced != kind) return 0;
    // From shader model 2 on, an instruction token carries its length; before
    // that, parameters are walked one token at a time.
    const bool lengthInToken = majorVersion(tokens[0]) >= 2;
    size_t at = 1;
    while (at < count) {
        const uint32_t token = tokens[at];
        if (token == kShaderEndToken) return at + 1;
        if (isComment(token)) {
            at += 1 + size_t{commentLength(token)};
        } else {
            at += 1 + (lengthInToken ? size_t{token >> 24 & 0xF} : 0);
        }
    }
    return 0;
}

std::span<const uint32_t> findShaderComment(std::span<const uint32_t> tokens, uint32_t tag)
{
    size_t at = 1;
    while (at < tokens.size() && tokens[at] != kShaderEndToken) {
        const uint32_t token = tokens[at];
        if (!isComment(token)) {
            ++at;
            continue;
        }
        const size_t length = commentLength(token);
        if (at + 1 + length > tokens.size()) break;
        if (length >= 1 && tokens[at + 1] == tag) return tokens.subspan(at + 2, length - 1);
        at += 1 + length;
    }
    return {};
}

std::vector<uint32_t> makeGlslShader(uint32_t versionToken, std::string_view source)
{
    const size_t textTokens = source.size() / sizeof(uint32_t) + 1;  // room for a NUL
    if (textTokens + 1 > kMaxCommentLength) return {};
    std::vector<uint32_t> stream;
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
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace d3d9
