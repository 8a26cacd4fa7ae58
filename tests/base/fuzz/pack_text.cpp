// Runs the Shift-JIS text tokenizer over arbitrary text, line by line.
#include "base/pack/lfm_text.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* cursor = text.c_str();
    const char* end = cursor + text.size();
    // Stops at an embedded NUL as well as the real end, since the tokenizer works on C strings.
    while (cursor < end && *cursor != '\0') {
        const char* line = cursor;
        char token[16];
        lfmTextGetToken(cursor, token, sizeof token);
        char unquoted[16];
        // Unquoting and key and value parsing start from copies of the line start, so they cannot
        // move cursor.
        lfmTextUnquote(unquoted, sizeof unquoted, line);
        const char* pairs = line;
        bool endOfLine = false;
        const char *key, *value;
        std::size_t keyLength, valueLength;
        // Capped at 64 pairs so a line whose end is never reported still ends the loop.
        for (int i = 0; i < 64 && !endOfLine; ++i)
            lfmTextParseKeyValue(pairs, endOfLine, key, keyLength, value, valueLength);
        while (lfmTextReadChar(cursor) != 0) {
        }
        const char* before = cursor;
        lfmTextNextLine(cursor);
        // A cursor that did not move is allowed only at a NUL, which also ends the outer loop.
        if (cursor == before && *cursor != '\0')
            __builtin_trap(); // the tokenizer must always make progress
    }
    return 0;
}
