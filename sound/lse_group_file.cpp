#include "sound/lse_group_file.h"

#include "base/dbtl/dstring.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm_text.h"
#include "base/text/sjis.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kTextSize = 1024;
// Far beyond every limit, so that a long run of digits cannot overflow.
constexpr std::int64_t kSaturation = std::int64_t{1} << 40;

struct Pair {
    char key[kTextSize];
    char value[kTextSize];
};

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The decimal number at the start of the text as the C library's atoi reads
// it (spaces, a sign, digits), saturated instead of overflowing.
std::int64_t ReadDecimal(const char* text)
{
    while (IsCSpace(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min(value * 10 + (*text - '0'), kSaturation);
    return negative ? -value : value;
}

bool EqualsNoCase(const char* text, const char* word)
{
    const std::size_t length = std::strlen(word);
    return std::strlen(text) == length && dbtl::DString::CompareNNoCase(length, text, word) == 0;
}

bool IsHeaderStart(const char* token)
{
    return dbtl::DString::CompareNNoCase(3, token, "@se") == 0;
}

// Copies at most kTextSize - 1 bytes of a run, never half a character.
void CopyRun(char* buffer, const char* start, std::size_t length)
{
    std::size_t used = 0;
    while (used < length) {
        const std::size_t step = text::isSjisLeadByte(start[used]) && used + 1 < length ? 2 : 1;
        if (used + step > kTextSize - 1)
            break;
        used += step;
    }
    std::memcpy(buffer, start, used);
    buffer[used] = '\0';
}

// The next pair of the line: key and value as written, each cut at 1023
// bytes.
void GetKeyValue(const char*& cursor, Pair& pair, bool& endOfLine)
{
    const char* keyStart = cursor;
    const char* valueStart = cursor;
    std::size_t keyLength = 0;
    std::size_t valueLength = 0;
    lfmTextParseKeyValue(cursor, endOfLine, keyStart, keyLength, valueStart, valueLength);
    CopyRun(pair.key, keyStart, keyLength);
    CopyRun(pair.value, valueStart, valueLength);
}

std::uint32_t ReadFlags(const char* value)
{
    char words[kTextSize];
    lfmTextUnquote(words, sizeof words, value);
    std::uint32_t flags = 0;
    const char* cursor = words;
    char word[kTextSize];
    for (;;) {
        lfmTextGetToken(cursor, word, sizeof word);
        if (word[0] == '\0')
            break;
        if (EqualsNoCase(word, "3d"))
            flags |= LSE_FLAG_3D;
        else if (EqualsNoCase(word, "voice"))
            flags |= LSE_FLAG_VOICE;
        else if (EqualsNoCase(word, "slave"))
            flags |= LSE_FLAG_SLAVE;
        else if (EqualsNoCase(word, "stop"))
            flags |= LSE_FLAG_STOP;
    }
    // Deferred location and following the source mean nothing unpositioned.
    if (!(flags & LSE_FLAG_3D))
        flags &= ~(LSE_FLAG_VOICE | LSE_FLAG_SLAVE);
    return flags;
}

// A voice count: a negative number is ignored, a huge one cut with a log
// line.
void ReadCount(const char* value, const char* fileName, std::uint32_t& count)
{
    char number[kTextSize];
    lfmTextUnquote(number, sizeof number, value);
    const std::int64_t n = ReadDecimal(number);
    if (n < 0)
        return;
    if (n > LSeGroupFile::kMostVoices) {
        lLog(1, "[LSeManager::LoadGroup] count(%s) cut to %u in \"%s\"", number, LSeGroupFile::kMostVoices,
             fileName);
        count = LSeGroupFile::kMostVoices;
        return;
    }
    count = static_cast<std::uint32_t>(n);
}

// Any number is taken, negative ones as their 32-bit pattern.
std::uint32_t ReadPriority(const char* value)
{
    char number[kTextSize];
    lfmTextUnquote(number, sizeof number, value);
    const std::int64_t n = std::clamp<std::int64_t>(ReadDecimal(number), INT32_MIN, UINT32_MAX);
    return static_cast<std::uint32_t>(n);
}

// The pairs from the cursor to the line's end into the setting; "name" only
// for an effect's own line.
void ReadPairs(const char*& cursor, const char* fileName, bool withName, LSeEffectSetting& setting)
{
    Pair pair;
    bool endOfLine = false;
    while (!endOfLine) {
        GetKeyValue(cursor, pair, endOfLine);
        if (EqualsNoCase(pair.key, "count")) {
            ReadCount(pair.value, fileName, setting.count);
        } else if (EqualsNoCase(pair.key, "flags")) {
            setting.flags = ReadFlags(pair.value);
        } else if (EqualsNoCase(pair.key, "priority")) {
            setting.priority = ReadPriority(pair.value);
        } else if (withName && EqualsNoCase(pair.key, "name")) {
            char name[264];
            lfmTextUnquote(name, sizeof name, pair.value);
            setting.name = name;
        }
    }
}

// Past line breaks; false at the end of the text.
bool NextToken(const char*& cursor, char* token)
{
    for (;;) {
        while (*cursor == '\r' || *cursor == '\n')
            ++cursor;
        if (*cursor == '\0')
            return false;
        lfmTextGetToken(cursor, token, kTextSize);
        if (token[0] != '\0')
            return true;
        if (*cursor == '\0')
            return false;
    }
}

// Whether the token is the header "@se%u" of an effect below the count: the
// number written plainly, without sign or leading zeros.
bool ReadHeader(const char* token, std::size_t effectCount, std::size_t& number)
{
    if (!IsHeaderStart(token))
        return false;
    const char* digits = token + 3;
    const std::size_t length = std::strlen(digits);
    if (length == 0 || (digits[0] == '0' && length > 1))
        return false;
    if (!std::all_of(digits, digits + length, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::int64_t n = ReadDecimal(digits);
    if (n >= static_cast<std::int64_t>(effectCount))
        return false;
    number = static_cast<std::size_t>(n);
    return true;
}

} // namespace

bool LSeGroupFile::Parse(const char* text, const char* fileName, std::string& error)
{
    defaults = LSeEffectSetting{};
    effects.clear();
    // First pass, over every token: the highest effect number and the
    // defaults.
    std::size_t effectCount = 0;
    char token[kTextSize];
    for (const char* cursor = text; NextToken(cursor, token);) {
        if (IsHeaderStart(token)) {
            const std::int64_t n = ReadDecimal(token + 3);
            if (n > kLargestEffect) {
                error = std::string("[LSeManager::LoadGroup] effect number out of range \"") + token + "\" in \"" +
                        fileName + "\"";
                return false;
            }
            if (n >= 0)
                effectCount = std::max(effectCount, static_cast<std::size_t>(n) + 1);
        } else if (std::strcmp(token, "@prop") == 0) {
            ReadPairs(cursor, fileName, false, defaults);
        }
    }
    effects.assign(effectCount, defaults);

    // Second pass, over the first token of every line: the first line of
    // each effect number.
    std::vector<bool> seen(effectCount, false);
    for (const char* cursor = text; NextToken(cursor, token); lfmTextNextLine(cursor)) {
        std::size_t number = 0;
        if (ReadHeader(token, effectCount, number) && !seen[number]) {
            seen[number] = true;
            ReadPairs(cursor, fileName, true, effects[number]);
        }
    }
    return true;
}
