#pragma once

// Character classes of the settings tokenizer, and the value of a digit of
// a number in settings text.

// '0'-'9' and the full-width digits U+FF10-U+FF19.
bool kovIsDigit(char16_t c);
// Tab, space and the ideographic space U+3000.
bool kovIsSpace(char16_t c);
// Control and format characters that settings text skips like blanks. The
// terminator, line feed and carriage return are never ignorable.
bool kovIsIgnorable(char16_t c);
// The value of a digit of a number in a base up to 36: '0'-'9', then 'a'-'z'
// and 'A'-'Z' from 10. Anything else is 99, which no base admits, so a digit
// loop stops at it.
int kovDigitValue(char16_t c);
