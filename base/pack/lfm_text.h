#pragma once

#include <cstddef>
#include <cstdint>

// Tokenizer of the engine's Shift-JIS text side files, one line at a time.
// NUL, CR and LF end a line and are consumed only by lfmTextNextLine; blanks
// are space, tab and the full-width space 0x8140. Each function advances the
// cursor it is given.

// A double-byte character gives lead * 256 + trail; a line end gives 0 and
// does not move.
std::uint32_t lfmTextReadChar(const char*& cursor);
void lfmTextSkipBlank(const char*& cursor);
// To the line end, then over every CR and LF that follow.
void lfmTextNextLine(const char*& cursor);
// Skips blanks and copies the token up to a blank or the line end into the
// buffer (cut to n - 1 bytes, whole characters only); the cursor ends on the
// blank after it. Returns the token's start.
const char* lfmTextGetToken(const char*& cursor, char* buffer, std::size_t n);
// Copies the text up to its line end, dropping double quotes and the
// backslashes of escapes, cut to n - 1 bytes.
void lfmTextUnquote(char* buffer, std::size_t n, const char* text);
// Reads "key = value" (the value may hold quoted blanks and escapes); does
// nothing once the end flag is set, and sets it on reaching the line end.
void lfmTextParseKeyValue(const char*& cursor, bool& endOfLine, const char*& keyStart, std::size_t& keyLength,
                          const char*& valueStart, std::size_t& valueLength);
