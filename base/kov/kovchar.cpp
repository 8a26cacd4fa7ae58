// Settings tokenizer: the character classes (digits, spaces, and controls and format characters it ignores).

#include "base/kov/kovchar.h"

bool kovIsDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19);
}

bool kovIsSpace(char16_t c)
{
    return c == u'\t' || c == u' ' || c == 0x3000;
}

bool kovIsIgnorable(char16_t c)
{
    // Null, tab (which counts as a space instead), line feed and carriage return fall outside
    // every range, so they keep their meaning to the tokenizer.
    return (c >= 1 && c <= 8) || c == 11 || c == 12 || (c >= 14 && c <= 31) || (c >= 127 && c <= 160)
        || c == 173 || (c >= 0x2000 && c <= 0x200F) || c == 0x2011 || (c >= 0x2028 && c <= 0x202F)
        || (c >= 0x205F && c <= 0x206F);
}

int kovDigitValue(char16_t c)
{
    // Letters are case-blind: 'f' and 'F' are both 15, and 'z' and 'Z' are both 35.
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    return 99;
}
