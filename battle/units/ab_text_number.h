#pragma once

namespace ab {

// The number a blank-separated item of a script's text starts with: sign,
// digits, decimal point, digits and an exponent when digits follow its sign,
// read as far as the text looks like that. 0 when the item starts no number
// ("", "-", "." or a word); beyond the float range, the largest float (or 0
// for a value too small). Reads up to the first character that cannot
// continue the number, so never past the end of the text.
float readTextNumber(const char16_t* text);

} // namespace ab
