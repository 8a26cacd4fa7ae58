// ver tool: the version file's bytes, the version number as the command takes it, and writing the file.

#include "tools/ver/ver_writer.h"

#include "tools/file_output.h"

#include <charconv>

namespace ver {

std::string encode(uint32_t version)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(version >> (24 - 8 * i));
    return bytes;
}

std::optional<uint32_t> parseNumber(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool write(const std::string& path, uint32_t version, std::string& error)
{
    return tools::WriteFileAtomically(path, encode(version), error);
}

} // namespace ver
