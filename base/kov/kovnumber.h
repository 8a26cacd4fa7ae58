#pragma once

#include <cstdint>

// Unsigned numbers in settings text and on the command line, read the way
// the C library's unsigned conversion reads them when the base is left to
// the text.

// What may stand before a number's sign.
enum KovNumberLead : uint8_t {
    // Nothing: the number starts at the first unit.
    KOV_NUMBER_AT_START,
    // Blanks of C text (space, tab, line feed, vertical tab, form feed,
    // carriage return), skipped.
    KOV_NUMBER_AFTER_BLANKS,
};

// An unsigned 32-bit number: an optional '+' or '-', then "0x" or "0X" and
// hexadecimal digits (when a hexadecimal digit follows the prefix), a
// leading 0 and octal digits, or decimal digits. The number ends at the
// first unit its base does not admit. A '-' gives the number's two's
// complement; a number beyond 32 bits gives 0xFFFFFFFF, whatever its sign.
// No digit gives 0. `end`, when not null, gets the unit after the last
// digit, or `text` itself when there was no digit, so that a caller can
// tell a missing number from a 0 and read the next one from there.
uint32_t kovStrToUnsigned(const char16_t* text, KovNumberLead lead, const char16_t** end);
