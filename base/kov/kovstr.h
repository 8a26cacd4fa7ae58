#pragma once

#include <cstddef>

// UTF-16 string kit of the framework. Strings end in a 0 unit; capacities
// count units and include the terminator.

// Copies at most capacity - 1 units and terminates (a capacity below 2 gives
// an empty destination). Returns where copying stopped in the source.
const char16_t* kovStrCopy(const char16_t* source, char16_t* destination, size_t capacity);

// Appends within what the capacity leaves (nothing when already full).
void kovStrCat(char16_t* destination, size_t capacity, const char16_t* source);

size_t kovStrLength(const char16_t* text);

bool kovStrEqual(const char16_t* a, const char16_t* b);

// Equal over the first n units (or up to a common terminator) after case
// folding; n < 0 compares whole strings. Folding knows 'A'-'Z' and the
// full-width capitals U+FF21-U+FF3A only.
bool kovStrEqualNoCaseN(const char16_t* a, const char16_t* b, ptrdiff_t n);

char16_t kovCharToLower(char16_t c);
void kovStrToLower(char16_t* text);

// First and last '/' or '\', or null.
const char16_t* kovStrFindSeparator(const char16_t* text);
const char16_t* kovStrFindLastSeparator(const char16_t* text);
