// Framework: UTF-8 to and from UTF-16, a unit at a time for text files and as whole strings.

#include "base/kov/kovutf8.h"

#include <cstdint>

namespace {

size_t encodedLength(char16_t u)
{
    // A surrogate unit counts as 3 bytes like any other unit from 0x800 up.
    return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

size_t encodeUnit(char16_t u, char* out)
{
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (u >> 12));
    out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
}

void appendCodePoint(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

size_t kovUtf8Encode(char out[5], size_t* unitsConverted, const char16_t* text)
{
    size_t needed = 0;
    size_t written = 0;
    size_t units = 0;
    bool writing = true;
    for (const char16_t* p = text; *p; ++p) {
        const size_t length = encodedLength(*p);
        // Once a character does not fit, writing stops for good, so `out` holds a prefix. For
        // "aé€" it holds "aé" (3 bytes), `units` is 2, and the return is 6.
        if (writing && written + length <= 4) {
            written += encodeUnit(*p, out + written);
            ++units;
        } else {
            writing = false;
        }
        needed += length;
    }
    // At most 4 bytes are written, so the terminator always lands within the 5-byte buffer.
    out[written] = 0;
    if (unitsConverted)
        *unitsConverted = units;
    return needed;
}

int kovUtf8Decode(char16_t out[2], size_t* consumed, const char* bytes, size_t available)
{
    out[1] = 0;
    if (available == 0) {
        *consumed = 0;
        out[0] = 0;
        return 0;
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    size_t trail;
    char16_t value;
    if (lead < 0x80) {
        out[0] = lead;
        *consumed = 1;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        trail = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        trail = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        trail = 3;
        // The value of a 4-byte sequence is never used, because it becomes '?', but all four bytes
        // are still consumed.
        value = 0;
    } else {
        out[0] = u'?';
        *consumed = 1;
        return 1;
    }
    for (size_t i = 1; i <= trail; ++i) {
        // A missing or zero trail byte reports 0 with `consumed` set to the bytes seen so far.
        // Only the low six bits of each trail byte enter the value.
        if (i >= available || bytes[i] == 0) {
            *consumed = i;
            out[0] = 0;
            return 0;
        }
        value = static_cast<char16_t>((value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F));
    }
    out[0] = trail == 3 ? u'?' : value;
    *consumed = trail + 1;
    return 1;
}

std::string kovUtf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendCodePoint(out, 0x10000 + ((u - 0xD800u) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendCodePoint(out, 0xFFFD);
        } else {
            appendCodePoint(out, u);
        }
    }
    return out;
}

std::u16string kovUtf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // 99 marks a byte that cannot start a sequence; `valid` is then false, and `minimum` is
        // never indexed with it because the `||` stops first.
        size_t trail = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 99;
        uint32_t cp = trail == 0 ? lead : trail == 1 ? (lead & 0x1Fu) : trail == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
        // The whole sequence must lie inside the text before any trail byte is read.
        bool valid = trail != 99 && i + trail < text.size();
        for (size_t k = 1; valid && k <= trail; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            valid = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // The minimums reject overlong forms: C0 80 decodes to 0, which is below 0x80, so it gives
        // U+FFFD. Only one byte is consumed then, so the next bytes are tried as leads.
        const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!valid || cp < minimum[trail] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // Characters above U+FFFF are split into a surrogate pair: U+1F600 minus 0x10000 is
        // 0xF600, which gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += trail + 1;
    }
    return out;
}
