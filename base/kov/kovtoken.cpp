// Settings tokenizer: skipping blanks, reading a key or value token, and skipping to the value after the equals sign.

#include "base/kov/kovtoken.h"

#include "base/kov/kovchar.h"

namespace {

bool endsLine(char16_t c)
{
    return c == 0 || c == u'\n' || c == u'\r';
}

bool isEquals(char16_t c)
{
    return c == u'=' || c == 0xFF1D;
}

bool isQuote(char16_t c)
{
    return c == u'"' || c == 0x201D;
}

bool isEscape(char16_t c)
{
    return c == u'\\' || c == 0xFFE5;
}

} // namespace

const char16_t* kovStrSkipSpace(const char16_t* position)
{
    while (kovIsSpace(*position) || kovIsIgnorable(*position))
        ++position;
    return position;
}

const char16_t* kovStrGetToken(const char16_t* position, char16_t* output, size_t n, bool stopAtEquals)
{
    const char16_t* p = kovStrSkipSpace(position);
    size_t length = 0;
    bool quoted = false;
    // Units beyond n - 1 are dropped, but the scan goes on, so the returned pointer is past the
    // whole token even when the copy is cut short.
    auto keep = [&](char16_t c) {
        if (output && length + 1 < n)
            output[length++] = c;
    };
    while (!endsLine(*p)) {
        const char16_t c = *p;
        if (isEscape(c)) {
            if (endsLine(p[1])) {
                // An escape just before the line end is consumed, and the returned pointer is at
                // the line-ending unit.
                ++p;
                break;
            }
            keep(p[1]);
            p += 2;
            continue;
        }
        if (isQuote(c)) {
            quoted = !quoted;
            ++p;
            continue;
        }
        if (!quoted && (kovIsSpace(c) || kovIsIgnorable(c) || (stopAtEquals && isEquals(c))))
            break;
        keep(c);
        ++p;
    }
    if (output && n > 0)
        output[length] = 0;
    return p;
}

const char16_t* kovStrSkipToValue(const char16_t* position)
{
    // The key is read up to an equals sign, but the value is read without stopAtEquals, so for
    // "a=b=c" the value token is "b=c".
    const char16_t* p = kovStrSkipSpace(kovStrGetToken(position, nullptr, 0, true));
    if (isEquals(*p))
        p = kovStrSkipSpace(kovStrGetToken(p + 1, nullptr, 0, false));
    return p;
}
