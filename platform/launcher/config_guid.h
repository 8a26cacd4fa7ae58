#pragma once

#include "platform/win/wintypes.h"

#include <string>

// GUIDs in the ini file: the 16 bytes in memory order read as four 32-bit
// little-endian words, each in lower-case hexadecimal without leading
// zeros, joined by "_".
std::u16string _kovMswConfigGuidText(const GUID& guid);
// Reads that form; words that are missing or not hexadecimal stay 0 (and so
// do all after them).
GUID _kovMswConfigParseGuid(const std::u16string& text);
