#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/d3d/format_info.h"
#include "platform/win/wintypes.h"

namespace d3d9 {

class Object;

// A flag word that the call log shows in hexadecimal.
struct Hex {
    uint32_t value;
};

// Appends one argument in the call log's notation: formats by name, flag
// words in hexadecimal, layer objects by their label, other pointers as
// "ptr", rectangles as "{left,top,right,bottom}", null as "null".
template <class T>
void appendCallArgument(std::string& out, const T& value)
{
    if constexpr (std::is_same_v<T, D3DFORMAT>) {
        out += formatName(value);
    } else if constexpr (std::is_same_v<T, Hex>) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", value.value);
        out += text;
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "1" : "0";
    } else if constexpr (std::is_enum_v<T>) {
        out += std::to_string(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        out += std::to_string(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        out += text;
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
        out += std::string_view(value);
    } else if constexpr (std::is_same_v<T, const RECT*> || std::is_same_v<T, RECT*>) {
        if (!value) {
            out += "null";
            return;
        }
        char text[64];
        std::snprintf(text, sizeof text, "{%d,%d,%d,%d}", value->left, value->top, value->right, value->bottom);
        out += text;
    } else if constexpr (std::is_convertible_v<T, const Object*>) {
        out += value ? std::string_view(value->label()) : std::string_view("null");
    } else {
        static_assert(std::is_pointer_v<T>, "no call-log notation for this argument");
        out += value ? "ptr" : "null";
    }
}

template <class... Args>
std::string formatCall(std::string_view target, std::string_view method, const Args&... args)
{
    std::string entry;
    entry.reserve(48);
    entry += target;
    entry += '.';
    entry += method;
    entry += '(';
    [[maybe_unused]] bool first = true;
    ((entry += first ? "" : ",", first = false, appendCallArgument(entry, args)), ...);
    entry += ')';
    return entry;
}

// The suffix of a failed call: "!" and the result in hexadecimal.
inline void appendFailure(std::string& entry, HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "!%08x", static_cast<uint32_t>(hr));
    entry += text;
}

}  // namespace d3d9
