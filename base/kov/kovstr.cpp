// Framework: the UTF-16 string kit (copy, append, length, compare, lower case, find separators).

#include "base/kov/kovstr.h"

const char16_t* kovStrCopy(const char16_t* source, char16_t* destination, size_t capacity)
{
    // Capacity 0 writes nothing, not even a terminator, and returns the source untouched.
    if (capacity == 0)
        return source;
    size_t i = 0;
    while (i + 1 < capacity && *source)
        destination[i++] = *source++;
    destination[i] = 0;
    // A nonzero unit at the returned pointer means the copy was cut short.
    return source;
}

void kovStrCat(char16_t* destination, size_t capacity, const char16_t* source)
{
    size_t length = 0;
    // The scan is bounded by the capacity, so a buffer with no terminator inside it is not
    // overrun; nothing is then appended.
    while (length < capacity && destination[length])
        ++length;
    if (length < capacity)
        kovStrCopy(source, destination + length, capacity - length);
}

size_t kovStrLength(const char16_t* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

bool kovStrEqual(const char16_t* a, const char16_t* b)
{
    // The same pointer is equal without a scan.
    if (a == b)
        return true;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

char16_t kovCharToLower(char16_t c)
{
    // Both capital ranges lie 0x20 below their small letters, such as U+FF21 and U+FF41.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xFF21 && c <= 0xFF3A))
        return static_cast<char16_t>(c + 0x20);
    return c;
}

bool kovStrEqualNoCaseN(const char16_t* a, const char16_t* b, ptrdiff_t n)
{
    // A negative `n` loops until a mismatch or a shared terminator.
    for (ptrdiff_t i = 0; n < 0 || i < n; ++i) {
        const char16_t x = kovCharToLower(a[i]);
        if (x != kovCharToLower(b[i]))
            return false;
        // `x` equals the other unit here, so 0 means both strings ended together.
        if (x == 0)
            return true;
    }
    return true;
}

void kovStrToLower(char16_t* text)
{
    for (; *text; ++text)
        *text = kovCharToLower(*text);
}

const char16_t* kovStrFindSeparator(const char16_t* text)
{
    for (; *text; ++text) {
        if (*text == u'/' || *text == u'\\')
            return text;
    }
    return nullptr;
}

const char16_t* kovStrFindLastSeparator(const char16_t* text)
{
    const char16_t* last = nullptr;
    // The whole string is scanned, keeping each later separator found.
    for (; *text; ++text) {
        if (*text == u'/' || *text == u'\\')
            last = text;
    }
    return last;
}
