/*
 * Path helpers for loading resources. Each builds its result in a buffer of RESOURCE_PATH_CAPACITY
 * units and turns an overlong result into a fatal report naming the caller's tag. None of them
 * returns a shortened path.
 */
#include "game/resource/resource_path.h"

#include "game/report/game_report.h"

#include "base/kov/kovpath.h"
#include "base/text/convert.h"

#include <array>

namespace {

[[noreturn]] void tooLong(const char* tag, const std::u16string& path)
{
    gameFatal(u"Error: [%s] path too long(%ls)", tag, path);
}

} // namespace

std::u16string resourceResolve(const char16_t* directory, const char16_t* name, const char* tag)
{
    std::array<char16_t, RESOURCE_PATH_CAPACITY> buffer{};
    const size_t length = kovPathResolve(directory, buffer.data(), buffer.size(), name ? name : u"");
    // A length of 128 or more is refused. The report shows the directory and the name joined, with
    // a null part treated as empty.
    if (length >= buffer.size())
        tooLong(tag, std::u16string(directory ? directory : u"") + (name ? name : u""));
    return std::u16string(buffer.data(), length);
}

std::u16string resourceChangeExt(const std::u16string& path, const char16_t* extension, const char* tag)
{
    std::array<char16_t, RESOURCE_PATH_CAPACITY> buffer{};
    const size_t length = kovPathChangeExt(buffer.size(), buffer.data(), path.c_str(), extension);
    if (length >= buffer.size())
        tooLong(tag, path);
    return std::u16string(buffer.data(), length);
}

std::string resourceNarrow(const std::u16string& path, const char* tag)
{
    std::string narrow = text::utf16ToSjis(path);
    // The limit applies to bytes of the narrow form, so a path shorter than 128 UTF-16 units can
    // still be refused when its characters take two bytes each.
    if (narrow.size() >= RESOURCE_PATH_CAPACITY)
        tooLong(tag, path);
    return narrow;
}
