#pragma once

#include <cstddef>

// Tokenizer of settings text: keys, equals signs and values, one logical
// line at a time (0, LF and CR end a line). Full-width forms count as their
// ASCII counterparts: U+FF1D as '=', U+201D as '"', U+FFE5 as '\'.

// The first unit that is neither blank nor ignorable.
const char16_t* kovStrSkipSpace(const char16_t* position);

// Skips blanks and copies one token into `output` (at most n - 1 units, then a
// terminator when n > 0; a null output with n = 0 only skips). Outside
// quotes a blank, an ignorable unit or, with `stopAtEquals`, an equals sign
// ends the token. Quotes toggle quoting and are dropped; an escape copies
// the next unit whatever it is, except that an escape at the end of the line
// ends the token there. Returns the unit that ended the token.
const char16_t* kovStrGetToken(const char16_t* position, char16_t* output, size_t n, bool stopAtEquals);

// Skips one item and the blanks after it: a token, and when an equals sign
// follows, the sign and the value token too. Returns the next item.
const char16_t* kovStrSkipToValue(const char16_t* position);
