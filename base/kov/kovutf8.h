#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 character codec of the text-file routines, one unit at a time.

// Encodes `text` (up to its terminator): each unit takes 1 byte below 0x80,
// 2 below 0x800 and 3 otherwise; surrogate units are encoded one by one.
// Whole characters are written to `out` while they fit its 4 bytes, then a
// terminator; `unitsConverted` (may be null) gets how many units were
// written. Returns the number of bytes the whole text needs.
size_t kovUtf8Encode(char out[5], size_t* unitsConverted, const char16_t* text);

// Decodes one character of at most `available` bytes into out[0] (out[1] is
// the terminator); `consumed` gets its byte count. Returns 1 for a
// character, 0 when the bytes end (or a zero byte comes) inside a sequence.
// A 4-byte sequence and a byte that cannot start a sequence give '?'.
int kovUtf8Decode(char16_t out[2], size_t* consumed, const char* bytes, size_t available);

// Whole-string conversions for names handed to the operating system (paths,
// environment). Surrogate pairs are combined; unpaired surrogates and invalid
// bytes become U+FFFD.
std::string kovUtf16ToUtf8(std::u16string_view text);
std::u16string kovUtf8ToUtf16(std::string_view text);
