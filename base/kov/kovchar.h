#pragma once

// Character classes of the settings tokenizer.

// '0'-'9' and the full-width digits U+FF10-U+FF19.
bool kovIsDigit(char16_t c);
// Tab, space and the ideographic space U+3000.
bool kovIsSpace(char16_t c);
// Control and format characters that settings text skips like blanks. The
// terminator, line feed and carriage return are never ignorable.
bool kovIsIgnorable(char16_t c);
