#pragma once

// Copies a NUL-terminated name with the ASCII capitals 'A' to 'Z' lowered;
// both bytes of a double-byte character stay as they are. A lead byte right
// before the terminator ends the copy there, so nothing past the
// terminator is read. `dst` may be `src`.
void l3dNameToLower(char* dst, const char* src);
