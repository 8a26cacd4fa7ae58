#pragma once

#include <string>
#include <string_view>

// The text conversions the whole tree shares. Narrow text of the base library
// and the 3D engine is code page 932 (Shift-JIS); wide text is UTF-16; paths
// handed to the operating system and log files are UTF-8. Conversion goes
// through glibc's iconv "CP932", which maps 0x5C to '\' and 0x7E to '~' as
// the code page does. Bytes that cannot be converted become U+FFFD in wide
// text and '?' in Shift-JIS text; nothing is dropped silently and no input
// is ever read past its end.
namespace text {

std::u16string sjisToUtf16(std::string_view sjis);
std::string utf16ToSjis(std::u16string_view utf16);
std::string utf16ToUtf8(std::u16string_view utf16);
std::u16string utf8ToUtf16(std::string_view utf8);

// Shorthands through UTF-16.
std::string sjisToUtf8(std::string_view sjis);
std::string utf8ToSjis(std::string_view utf8);

} // namespace text
